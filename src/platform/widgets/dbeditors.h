#pragma once

#include "platform/data/datasetmodel.h"
#include "platform/data/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace tapbill {

// Data-aware editors: each shows one field of a DataSource's current record and writes what the
// operator types back into it. Typing starts editing only when the source's auto-edit allows it (the
// keystroke is refused otherwise); the field's read-only flag and declared width apply. A value the
// field cannot take (a letter in a number) is reported through the message hook and the editor keeps
// the typed text so that it can be corrected.
//
// Usage: editor->setDataSource(source); editor->setDataField("code");

// The label whose buddy `widget` is, among its window's widgets, else nullptr: the caption the window
// shows beside a box, which the operator knows the box by.
QLabel *buddyLabelOf(const QWidget *widget);

// What every data-aware editor shares: the link to one field of a data source and the window's own
// read-only choice. `Widget` is the Qt control the editor is; the editor says how it shows the field
// (refresh) and how it follows the field's and the source's state (updateState).
template <class Widget>
class DataAwareEditor : public Widget
{
public:
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataField(const QString &fieldName) { m_link->setFieldName(fieldName); }
    QString dataField() const { return m_link->fieldName(); }
    FieldLink *fieldLink() const { return m_link; }
    // Read only by the window's choice, whatever the field allows.
    void setForcedReadOnly(bool readOnly)
    {
        m_forcedReadOnly = readOnly;
        updateState();
    }

protected:
    explicit DataAwareEditor(QWidget *parent)
        : Widget(parent)
        , m_link(new FieldLink(this))
    {
    }
    // For controls with a caption (the check box).
    DataAwareEditor(const QString &text, QWidget *parent)
        : Widget(text, parent)
        , m_link(new FieldLink(this))
    {
    }

    virtual void refresh() = 0;
    virtual void updateState() = 0;

    // Shows the field again whenever its value changes, and follows the source opening and closing.
    void followField()
    {
        QObject::connect(m_link, &FieldLink::changed, this, [this] { refresh(); });
        QObject::connect(m_link, &FieldLink::activeChanged, this, [this] {
            refresh();
            updateState();
        });
    }

    FieldLink *m_link;
    bool m_forcedReadOnly = false;
};

// A one-line text editor (the platform's DBEdit): shows the display text, or the edit text while
// it has the focus; writes when editing ends, when focus leaves and before the record is posted.
class DbEdit : public DataAwareEditor<QLineEdit>
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    // Writes the typed text now; false when the field refused it.
    bool commit();
    bool isDirty() const { return m_dirty; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void refresh() override;
    void updateState() override;
    bool startEditing();

    bool m_dirty = false;
    bool m_updating = false;
};

// A number editor: right aligned, accepts digits, sign, decimal point and thousands commas.
class DbNumberEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DbNumberEdit(QWidget *parent = nullptr);
};

// A date editor with a calendar; an empty field shows blank, and clearing the text (Delete or
// Backspace over the whole date) writes null.
class DbDateEdit : public DataAwareEditor<QDateEdit>
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    bool isNull() const;
    static QDate nullDate(); // the minimum date, shown as blank

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh() override;
    void updateState() override;
    void onUserChange(QDate date);

    bool m_updating = false;
};

// A check box; Boolean fields take true/false, other fields the values given (default "1"/"0").
class DbCheckBox : public DataAwareEditor<QCheckBox>
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);

    void setValues(const QVariant &checked, const QVariant &unchecked);

protected:
    void nextCheckState() override;

private:
    void refresh() override;
    void updateState() override;

    QVariant m_checkedValue = QStringLiteral("1");
    QVariant m_uncheckedValue = QStringLiteral("0");
};

// A multi-line text editor; writes when focus leaves and before the record is posted.
class DbMemo : public DataAwareEditor<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void refresh() override;
    void updateState() override;
    bool startEditing();

    bool m_dirty = false;
    bool m_updating = false;
};

// A combo box whose text is the field's value, chosen from a list (editable: typed text as well).
class DbComboBox : public DataAwareEditor<QComboBox>
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void refresh() override;
    void updateState() override;
    bool writeText(const QString &text);

    bool m_updating = false;
};

// A drop-down over a list data set (the platform's lookup combo): the list shows `listFields`
// ("name" or "code;name", several give columns), the box shows the display field (the first list
// field unless set), and the value is the row's `keyField`. Bound to a field (setDataSource/
// setDataField) it writes the key into that field; unbound it serves as a criterion box with
// keyValue() and displayText().
class DbLookupComboBox : public DataAwareEditor<QComboBox>
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget *parent = nullptr);

    void setListSource(DataSource *source);
    void setListDataSet(DataSet *dataSet);
    DataSet *listDataSet() const;
    void setKeyField(const QString &field);
    QString keyField() const;
    void setListFields(const QString &fields);
    QString listFields() const;
    void setDisplayField(const QString &field);
    QString displayField() const;


    QVariant keyValue() const; // null when nothing is chosen
    void setKeyValue(const QVariant &key);
    QString displayText() const; // the shown text, empty when nothing is chosen
    void clearValue();

signals:
    void keyValueChanged(const QVariant &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void rebuildList();
    void refresh() override;
    void updateState() override;
    void showKey(const QVariant &key);
    void onActivated(int row);

    DataSetModel *m_listModel;
    QPointer<DataSet> m_listDataSet;
    QString m_keyField;
    QString m_listFields;
    QString m_displayField;
    QVariant m_key;
    bool m_updating = false;
};

} // namespace tapbill
