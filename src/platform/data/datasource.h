#pragma once

#include "platform/data/dataset.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace tapbill {

// What data-aware controls bind to: a data set plus two switches. Windows rebind a source to another
// data set at run time; controls follow through dataSetChanged(). While the source is disabled its
// controls show nothing and receive no signals.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const;
    void setDataSet(DataSet *dataSet);

    // When on, an editor that changes a value puts the data set into edit (only from browse).
    bool autoEdit() const;
    void setAutoEdit(bool on);
    bool isEnabled() const;
    void setEnabled(bool on);

    // The data set's state, Inactive without a data set or while disabled.
    DataSet::State state() const;
    // Starts editing when auto-edit is on and the data set is browsing; true when it is then editing.
    bool edit();

signals:
    void dataSetChanged(tapbill::DataSet *dataSet);
    void enabledChanged(bool enabled);
    // Forwarded from the data set (not while disabled or while its controls are disabled).
    void stateChanged(tapbill::DataSet::State state);
    void dataChanged(int fieldIndex); // -1: the whole record
    void currentChanged(int row, int previousRow);
    void reset();
    void fieldsChanged();
    void aboutToPost();

private:
    void connectDataSet();
    QPointer<DataSet> m_dataSet;
    bool m_autoEdit = true;
    bool m_enabled = true;
    QList<QMetaObject::Connection> m_connections;
};

// Binds one editor to one field of a source. The editor shows displayText()/editText() and refreshes
// on changed(); it writes with setText()/setValue(), which start editing through the source when
// auto-edit allows it and do nothing (true) when the value is unchanged; before a post it is asked
// through commitRequested() to write text it still holds, and an editor that refuses that text calls
// stopPost() before it says why, so that nothing is written.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);
    FieldLink(DataSource *source, const QString &fieldName, QObject *parent = nullptr);
    ~FieldLink() override;

    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    QString fieldName() const;
    void setFieldName(const QString &name);

    DataSet *dataSet() const;
    Field *field() const; // nullptr unless active
    bool isActive() const; // source enabled, data set open, field present
    bool isEditing() const; // data set in edit or insert state
    // The field may be changed now or after auto-edit starts editing.
    bool canModify() const;
    int maxLength() const; // declared width of a text field, 0 when unbounded

    QVariant value() const;
    QString displayText() const;
    QString editText() const;
    bool setValue(const QVariant &value);
    bool setText(const QString &text);
    QString lastError() const; // why the last write failed
    // Why the last write failed, where the value was not one the field's type takes and the field has
    // no display label of its own told with the field named `caption`: the words the window shows
    // beside the editor, which the operator knows the box by.
    QString lastError(const QString &caption) const;
    // The editor refuses the text it holds. While a post asks for that text (commitRequested()), the
    // post stops here and the answer is true: the editor then takes the focus. Otherwise nothing.
    bool stopPost();
    // A post under way has stopped at another box's refusal: until it returns, an editor keeps its
    // own text unwritten (it is asked again by the next post).
    bool postStopped() const;

signals:
    void changed();
    void activeChanged(bool active);
    void editingChanged(bool editing);
    void commitRequested();

private:
    void rebind();
    void refresh();
    bool prepareWrite();
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_active = false;
    bool m_editing = false;
    bool m_askedByPost = false;
    QString m_error;
    std::optional<QVariant> m_refused; // the value of the last write that failed
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tapbill
