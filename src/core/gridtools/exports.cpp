#include "core/gridtools/exports.h"

#include "platform/data/dataset.h"
#include "platform/sheet/biffwriter.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tapbill {

TExports GlobalExports;

namespace {

enum class CellKind { Integer, Number, Label };

CellKind kindOf(const Field *f)
{
    // 64-bit fields (bill ids and the like) are written as text: a number cell would lose their digits.
    switch (f->type()) {
    case FieldType::Integer:
        return CellKind::Integer;
    case FieldType::Money:
    case FieldType::Float:
        return CellKind::Number;
    default:
        return CellKind::Label;
    }
}

bool listed(const QString &fieldList, const QString &name)
{
    return fieldList.isEmpty() || fieldList.contains(u';' + name + u';', Qt::CaseSensitive);
}

} // namespace

bool TExports::ExportDataSet(const QString &fileName, const QString &fieldList, DataSet *dataSet)
{
    m_error.clear();
    if (!dataSet || !dataSet->isActive()) {
        m_error = u"数据集没有打开，不能输出！"_s;
        return false;
    }
    const QList<Field *> fields = dataSet->fields();
    std::vector<CellKind> kinds;
    std::vector<bool> written;
    for (const Field *f : fields) {
        kinds.push_back(kindOf(f));
        written.push_back(listed(fieldList, f->name()));
    }
    // Cells are read by row without moving the cursor, so the current record and every view stay put.
    sheet::SheetSource source;
    source.rowCount = dataSet->recordCount();
    source.columnCount = int(fields.size());
    source.cell = [&](int row, int column) -> sheet::Cell {
        if (!written[size_t(column)])
            return std::monostate{};
        const QVariant v = dataSet->valueAt(row, column);
        switch (kinds[size_t(column)]) {
        case CellKind::Integer:
            return qint64(v.toLongLong());
        case CellKind::Number:
            return v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toDouble() : v.toDouble();
        case CellKind::Label:
            return dataSet->displayTextAt(row, column).trimmed();
        }
        return std::monostate{};
    };
    return sheet::writeSheetFile(fileName, source, &m_error);
}

} // namespace tapbill
