#pragma once

#include <QWidget>

class QToolButton;

namespace tapbill {

// A group of criteria whose title folds its content away. The title button is named `<name>_title`
// and the content `<name>_body`; the group starts open.
class FoldingGroup : public QWidget
{
    Q_OBJECT
public:
    FoldingGroup(const QString &name, const QString &title, QWidget *parent);
    QWidget *content() const { return m_content; }
    QToolButton *header() const { return m_header; }
    bool isOpen() const;
    void setOpen(bool open);

private:
    QToolButton *m_header;
    QWidget *m_content;
};

} // namespace tapbill
