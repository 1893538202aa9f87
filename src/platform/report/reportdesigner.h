#pragma once

#include "platform/report/reporttable.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/reportvalue.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace tapbill {

namespace designer {
class DesignerView;
class ElementItem;
} // namespace designer

// The template designer: shows the page with its bands, lets the operator select, move and resize items
// (mouse, arrow keys: 1 mm, with Ctrl 0.1 mm; with Shift the size changes), edit their text, font,
// format, alignment and frame, add and delete items and bands, preview with the variables and rows it
// was given, and save the template file (written aside, then moved into place).
//
// Controls: cmd_addText, cmd_addLine, cmd_addBox, cmd_addPicture, cmd_addBand, cmd_delete, cmd_preview,
// cmd_save, cmd_close; properties itemText, itemFormat, itemX, itemY, itemWidth, itemHeight,
// itemFontFamily, itemFontSize, itemBold, itemItalic, itemUnderline, itemAlign, itemVAlign, itemWrap,
// frameLeft, frameTop, frameRight, frameBottom, itemLineWidth; bandHeight, bandGroup, bandNewPage;
// page properties pageSize, pageWidth, pageHeight, pageLandscape, marginLeft, marginTop, marginRight,
// marginBottom; the variable and field box `fieldList` with cmd_insertField, the function tree
// `functionTree`; the page view `designView`.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const ReportTemplate &tpl, const QString &path, const ReportVariables &variables,
                   std::shared_ptr<const ReportTable> table, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const ReportTemplate &reportTemplate() const { return m_tpl; }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    // True once the template was saved during this session.
    bool wasSaved() const { return m_saved; }

    // The selected item as (band, index); (-1, -1) for none. A selected band without an item is
    // (band, -1).
    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }
    void selectItem(int band, int item);
    void selectBand(int band);
    void clearSelection();

    void addItem(ReportItemKind kind);
    bool addPicture(const QString &file);
    void addBand(ReportBandKind kind);
    void deleteSelected();
    void moveSelected(double dxMm, double dyMm);
    void resizeSelected(double dwMm, double dhMm);
    bool save();
    void previewReport();

    // For the page view: the scene position of a band's top and which band a scene point lies in.
    double bandTop(int band) const;
    QPointF bandTopLeft(int band, const ReportItem &item) const;
    int bandAt(double sceneY) const;
    double marginLeft() const { return m_tpl.page.marginLeft; }
    // Called by an item when the mouse has moved or resized it (scene geometry in mm).
    void itemDragged(int band, int item, const QRectF &sceneRect);
    void keyFromView(QKeyEvent *event);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void rebuildScene();
    void refreshPanel();
    void applyPanel();
    void applyBandPanel();
    void applyPagePanel();
    void setModified();
    bool confirmClose();
    void insertIntoText(const QString &snippet);
    ReportItem *currentItem();
    int targetBand() const;

    ReportTemplate m_tpl;
    QString m_path;
    ReportVariables m_vars;
    std::shared_ptr<const ReportTable> m_table;
    bool m_modified = false;
    bool m_saved = false;
    bool m_updatingPanel = false;
    int m_band = -1;
    int m_item = -1;
    std::vector<double> m_bandTops;

    QGraphicsScene *m_scene = nullptr;
    designer::DesignerView *designView = nullptr;
    QStackedWidget *m_panels = nullptr;

    QToolButton *cmd_addText = nullptr;
    QToolButton *cmd_addLine = nullptr;
    QToolButton *cmd_addBox = nullptr;
    QToolButton *cmd_addPicture = nullptr;
    QToolButton *cmd_addBand = nullptr;
    QToolButton *cmd_delete = nullptr;
    QToolButton *cmd_preview = nullptr;
    QToolButton *cmd_save = nullptr;
    QToolButton *cmd_close = nullptr;
    QComboBox *designZoom = nullptr;

    QPlainTextEdit *itemText = nullptr;
    QLineEdit *itemFormat = nullptr;
    QDoubleSpinBox *itemX = nullptr;
    QDoubleSpinBox *itemY = nullptr;
    QDoubleSpinBox *itemWidth = nullptr;
    QDoubleSpinBox *itemHeight = nullptr;
    QComboBox *itemFontFamily = nullptr;
    QDoubleSpinBox *itemFontSize = nullptr;
    QCheckBox *itemBold = nullptr;
    QCheckBox *itemItalic = nullptr;
    QCheckBox *itemUnderline = nullptr;
    QComboBox *itemAlign = nullptr;
    QComboBox *itemVAlign = nullptr;
    QCheckBox *itemWrap = nullptr;
    QCheckBox *frameLeft = nullptr;
    QCheckBox *frameTop = nullptr;
    QCheckBox *frameRight = nullptr;
    QCheckBox *frameBottom = nullptr;
    QDoubleSpinBox *itemLineWidth = nullptr;
    QComboBox *fieldList = nullptr;
    QToolButton *cmd_insertField = nullptr;
    QTreeWidget *functionTree = nullptr;
    QLabel *functionHelp = nullptr;

    QDoubleSpinBox *bandHeight = nullptr;
    QLineEdit *bandGroup = nullptr;
    QCheckBox *bandNewPage = nullptr;
    QLabel *bandTitle = nullptr;

    QComboBox *pageSize = nullptr;
    QDoubleSpinBox *pageWidth = nullptr;
    QDoubleSpinBox *pageHeight = nullptr;
    QCheckBox *pageLandscape = nullptr;
    QDoubleSpinBox *marginLeftBox = nullptr;
    QDoubleSpinBox *marginTopBox = nullptr;
    QDoubleSpinBox *marginRightBox = nullptr;
    QDoubleSpinBox *marginBottomBox = nullptr;
};

} // namespace tapbill
