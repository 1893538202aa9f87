#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tapbill {

// The rows a report walks in its detail band: the dataset a window binds under the name "数据表", seen
// through this small interface so the engine does not depend on the dataset class. Rows are the visible
// rows in the caller's order (after its filter); values are typed (QString, qlonglong, Money, QDate,
// QDateTime, double, bool; null for none).
class ReportTable
{
public:
    virtual ~ReportTable() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The field of that name without regard to case, or -1. A report prints a field the table lacks as
    // empty text.
    virtual int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;
};

// A table held in memory: sample rows for the designer, tests, and windows whose rows are computed.
class MemoryReportTable : public ReportTable
{
public:
    explicit MemoryReportTable(const QStringList &fields = {});
    void setFields(const QStringList &fields);
    void addRow(const QVariantList &values);
    void clearRows() { m_rows.clear(); }
    void setValue(int row, int field, const QVariant &value);

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString &name) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
};

} // namespace tapbill
