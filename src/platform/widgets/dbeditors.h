#pragma once

#include "platform/data/datasetmodel.h"
#include "platform/data/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

// A one-line text editor (the platform's DBEdit): shows the display text, or the edit text while
// it has the focus; writes when editing ends, when focus leaves and before the record is posted.
class DbEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    // Read only by the window's choice, whatever the field allows.
    void setForcedReadOnly(bool readOnly);
    // Writes the typed text now; false when the field refused it.
    bool commit();
    bool isDirty() const { return m_dirty; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void refresh();
    void updateState();
    bool startEditing();

    FieldLink *m_link;
    bool m_dirty = false;
    bool m_updating = false;
    bool m_forcedReadOnly = false;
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
class DbDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    void setForcedReadOnly(bool readOnly);
    bool isNull() const;
    static QDate nullDate(); // the minimum date, shown as blank

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void updateState();
    void onUserChange(QDate date);

    FieldLink *m_link;
    bool m_updating = false;
    bool m_forcedReadOnly = false;
};

// A check box; Boolean fields take true/false, other fields the values given (default "1"/"0").
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    void setValues(const QVariant &checked, const QVariant &unchecked);
    void setForcedReadOnly(bool readOnly);

protected:
    void nextCheckState() override;

private:
    void refresh();
    void updateState();

    FieldLink *m_link;
    QVariant m_checkedValue = QStringLiteral("1");
    QVariant m_uncheckedValue = QStringLiteral("0");
    bool m_forcedReadOnly = false;
};

// A multi-line text editor; writes when focus leaves and before the record is posted.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    void setForcedReadOnly(bool readOnly);
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void refresh();
    void updateState();
    bool startEditing();

    FieldLink *m_link;
    bool m_dirty = false;
    bool m_updating = false;
    bool m_forcedReadOnly = false;
};

// A combo box whose text is the field's value, chosen from a list (editable: typed text as well).
class DbComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    void setForcedReadOnly(bool readOnly);
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void refresh();
    void updateState();
    bool writeText(const QString &text);

    FieldLink *m_link;
    bool m_updating = false;
    bool m_forcedReadOnly = false;
};

// A drop-down over a list data set (the platform's lookup combo): the list shows `listFields`
// ("name" or "code;name", several give columns), the box shows the display field (the first list
// field unless set), and the value is the row's `keyField`. Bound to a field (setDataSource/
// setDataField) it writes the key into that field; unbound it serves as a criterion box with
// keyValue() and displayText().
class DbLookupComboBox : public QComboBox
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

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    FieldLink *fieldLink() const { return m_link; }
    void setForcedReadOnly(bool readOnly);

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
    void refresh();
    void updateState();
    void showKey(const QVariant &key);
    void onActivated(int row);

    DataSetModel *m_listModel;
    QPointer<DataSet> m_listDataSet;
    QString m_keyField;
    QString m_listFields;
    QString m_displayField;
    FieldLink *m_link;
    QVariant m_key;
    bool m_updating = false;
    bool m_forcedReadOnly = false;
};

} // namespace tapbill
