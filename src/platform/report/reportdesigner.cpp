/*
 * Lets the user edit a report template on a page drawn to scale, with a property panel beside it.
 * The template copy in m_tpl is the single source of truth; m_band and m_item say what is
 * selected, and -1 means none. Mouse, keyboard and panel edits change m_tpl first, then
 * rebuildScene draws the scene anew from it and refreshPanel fills the panel. Scene units are
 * millimetres, and the view's transform does the zooming. Two rules hold this together:
 * m_updatingPanel silences the signals that refreshing itself causes, and a scene item's mouse
 * handler never rebuilds the scene directly, because that would delete the item.
 */
#include "platform/report/reportdesigner.h"

#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/report/reportfunctions.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/messages.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionGraphicsItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace designer {

constexpr double kStrip = 5.0;   // mm: the label strip above each band
constexpr double kHandle = 1.6;  // mm: the resize handle
constexpr int kDesignDpi = 254;  // 10 painter units per millimetre inside an item

// Rounds to a tenth of a millimetre, 12.34 to 12.3, which is also the precision of the panel's
// position and size boxes.
double snap(double mm)
{
    return std::round(mm * 10.0) / 10.0;
}

// The paper of one band, lying under the items. It takes clicks that hit no item and turns them
// into a band selection.
class BandArea : public QGraphicsRectItem
{
public:
    BandArea(ReportDesigner *d, int band, const QRectF &rect)
        : QGraphicsRectItem(rect)
        , m_designer(d)
        , m_band(band)
    {
    }

protected:
    // The queued lambda holds copies of the designer pointer and the band index rather than this
    // item, which may be gone by the time it runs.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Selecting rebuilds the scene, this item included: not while its own handler runs.
        QMetaObject::invokeMethod(m_designer, [d = m_designer, b = m_band] { d->selectBand(b); }, Qt::QueuedConnection);
        event->accept();
    }

private:
    ReportDesigner *m_designer;
    int m_band;
};

// Shows one template item and lets the mouse move or resize it. It finds its data through band and
// index at each access, so adding or removing items or bands makes existing instances point at the
// wrong entry until rebuildScene replaces them. A drag changes only this object; the template
// learns of it on release, through itemDragged.
class ElementItem : public QGraphicsItem
{
public:
    ElementItem(ReportDesigner *d, const ReportTemplate *tpl, int band, int index)
        : m_designer(d)
        , m_tpl(tpl)
        , m_band(band)
        , m_index(index)
    {
        setFlags(ItemIsSelectable | ItemIsMovable);
        // Above the band areas at 0 and the guide lines at 1, so an item gets the click before its
        // band does.
        setZValue(2);
        sync();
    }

    int band() const { return m_band; }
    int index() const { return m_index; }
    // There is no bounds check: the indexes have to match the current template.
    const ReportItem &item() const { return m_tpl->bands[m_band].items[m_index]; }

    // Takes size, picture and position over from the template. An item at (2, 1) in a band whose
    // top is at 5, with a left margin of 10, lands at (12, 6) in the scene. The band's top must
    // therefore be known before an item is created.
    void sync()
    {
        // Qt needs this call before m_size changes, since boundingRect depends on it; otherwise
        // the scene's index goes stale and traces of the old outline can remain.
        prepareGeometryChange();
        const ReportItem &it = item();
        m_size = it.rect.size();
        m_image = QImage();
        // Decoding here spares each repaint the work. Data that can't be decoded leaves m_image
        // null, and paint then shows the placeholder.
        if (it.kind == ReportItemKind::Picture && !it.pictureData.isEmpty())
            m_image.loadFromData(it.pictureData);
        setPos(m_designer->marginLeft() + it.rect.x(), m_designer->bandTop(m_band) + it.rect.y());
        update();
    }

    // A line may have a negative width or height, so the rectangle is normalized first. The margin
    // leaves room for the handle, which sticks out past the corner by half its size, 0.8 mm.
    QRectF boundingRect() const override
    {
        const double m = kHandle;
        return QRectF(QPointF(0, 0), m_size).normalized().adjusted(-m, -m, m, m);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const ReportItem &it = item();
        const QRectF r(QPointF(0, 0), m_size);
        painter->save();
        // Font pixel sizes are whole numbers, so text measured in plain millimetres would be far
        // too coarse: 10 points is 3.53 mm and would become 4. Drawing at 10 units per millimetre
        // and shrinking by 10 gives 35 units, or 3.5 mm.
        painter->scale(1.0 / 10, 1.0 / 10);
        PainterCanvas canvas(painter, kDesignDpi, PainterCanvas::FontSizing::ScaledFonts);
        if (it.kind == ReportItemKind::Picture) {
            if (m_image.isNull()) {
                canvas.drawRect(r, 0.2, Qt::gray, QColor(240, 240, 240));
                canvas.drawText(r, u"图片"_s, m_tpl->font, Qt::AlignCenter, Qt::gray);
            } else {
                drawReportItem(canvas, it, r, QString(), m_tpl->font, m_image);
            }
        } else {
            // The designer shows the text as written, placeholders and all.
            drawReportItem(canvas, it, r, it.text, m_tpl->font, QImage());
        }
        // From here on the painter works in millimetres again, which the outline and the handle
        // are given in.
        painter->restore();
        // The outline shows where a text without a frame lies; the selection adds a handle to resize.
        QPen pen(isSelected() ? QColor(0, 90, 220) : QColor(180, 180, 180));
        // A cosmetic pen stays one pixel wide at any zoom; otherwise its default width of 1 would
        // mean a whole millimetre.
        pen.setCosmetic(true);
        pen.setStyle(isSelected() ? Qt::SolidLine : Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (it.kind != ReportItemKind::Line)
            painter->drawRect(r.normalized());
        if (isSelected()) {
            painter->setBrush(QColor(0, 90, 220));
            painter->drawRect(handleRect());
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Only an item that is already selected can be resized, so the first click selects and a
        // later one may grab the handle. The extra 0.3 mm on each side makes the target 2.2 mm
        // wide, easier to hit than the 1.6 mm drawn.
        m_resizing = isSelected() && handleRect().adjusted(-0.3, -0.3, 0.3, 0.3).contains(event->pos());
        if (m_resizing) {
            // The base class isn't called here, as it would start moving the item.
            event->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (m_resizing) {
            prepareGeometryChange();
            // Item coordinates start at the item's top left corner, so the pointer's position is
            // the new size. Lines may shrink to zero or turn negative to point another way; other
            // kinds keep at least 1 x 1 mm.
            QSizeF s(event->pos().x(), event->pos().y());
            if (item().kind != ReportItemKind::Line)
                s = s.expandedTo(QSizeF(1, 1));
            m_size = s;
            update();
            return;
        }
        QGraphicsItem::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsItem::mouseReleaseEvent(event);
        // The template still holds the old place. After a plain click both positions come from the
        // same sum and are equal, so the template isn't marked as modified.
        const bool changed = m_resizing || pos() != m_designer->bandTopLeft(m_band, item());
        m_resizing = false;
        if (changed)
            m_designer->itemDragged(m_band, m_index, QRectF(pos(), m_size));
    }

private:
    // Centred on the corner opposite the origin, which for a line is its end point.
    QRectF handleRect() const
    {
        return QRectF(m_size.width() - kHandle / 2, m_size.height() - kHandle / 2, kHandle, kHandle);
    }

    ReportDesigner *m_designer;
    const ReportTemplate *m_tpl;
    int m_band;
    int m_index;
    // The size on screen, which runs ahead of the template's while the handle is being dragged.
    QSizeF m_size;
    QImage m_image;
    bool m_resizing = false;
};

// Offers each key to the designer before the view's own handling sees it.
class DesignerView : public QGraphicsView
{
public:
    DesignerView(ReportDesigner *d, QGraphicsScene *scene, QWidget *parent)
        : QGraphicsView(scene, parent)
        , m_designer(d)
    {
        setObjectName(u"designView"_s);
        setBackgroundBrush(QColor(128, 128, 128));
        setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Key events arrive accepted. Clearing that first makes isAccepted() tell whether
        // keyFromView used the key; if it didn't, the view handles it, for instance by scrolling
        // on an arrow key.
        event->ignore();
        m_designer->keyFromView(event);
        if (!event->isAccepted())
            QGraphicsView::keyPressEvent(event);
    }

private:
    ReportDesigner *m_designer;
};

} // namespace designer

using designer::ElementItem;

namespace {

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QDoubleSpinBox *mmBox(QWidget *parent, const QString &name, double min = -1000, double max = 2000)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(name);
    b->setDecimals(1);
    b->setRange(min, max);
    b->setSingleStep(0.5);
    b->setSuffix(u" mm"_s);
    // Without keyboard tracking the value is reported once typing is finished, so entering 120
    // doesn't first apply 1 and then 12.
    b->setKeyboardTracking(false);
    return b;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

// Works on its own copy of the template, so the caller's object isn't touched by editing. buildUi
// has to run first, because the other two calls use the scene and the widgets it creates.
ReportDesigner::ReportDesigner(const ReportTemplate &tpl, const QString &path, const ReportVariables &variables,
                               std::shared_ptr<const ReportTable> table, QWidget *parent)
    : QDialog(parent)
    , m_tpl(tpl)
    , m_path(path)
    , m_vars(variables)
    , m_table(std::move(table))
{
    setObjectName(u"ReportDesigner"_s);
    setWindowTitle(u"报表设计 - %1"_s.arg(path.isEmpty() ? tpl.title : QFileInfo(path).fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    rebuildScene();
    refreshPanel();
    resize(1100, 760);
}

ReportDesigner::~ReportDesigner() = default;

// Creates the toolbar, the view and the three property pages, then connects the editing widgets
// last. That order matters: filling a combo box changes its current index, which would otherwise
// already call the apply methods.
void ReportDesigner::buildUi()
{
    auto *bar = new QHBoxLayout;
    cmd_addText = toolButton(this, u"cmd_addText"_s, u"文本"_s);
    cmd_addLine = toolButton(this, u"cmd_addLine"_s, u"线条"_s);
    cmd_addBox = toolButton(this, u"cmd_addBox"_s, u"方框"_s);
    cmd_addPicture = toolButton(this, u"cmd_addPicture"_s, u"图片"_s);
    cmd_addBand = toolButton(this, u"cmd_addBand"_s, u"报表带"_s);
    cmd_delete = toolButton(this, u"cmd_delete"_s, u"删除"_s);
    cmd_preview = toolButton(this, u"cmd_preview"_s, u"预览"_s);
    cmd_save = toolButton(this, u"cmd_save"_s, u"保存"_s);
    cmd_close = toolButton(this, u"cmd_close"_s, u"关闭"_s);
    designZoom = new QComboBox(this);
    designZoom->setObjectName(u"designZoom"_s);
    for (int z : {75, 100, 150, 200})
        designZoom->addItem(u"%1%"_s.arg(z), z / 100.0);
    // Index 1 is 100 %. It is set before the signal is connected, hence the direct applyZoom call
    // further down.
    designZoom->setCurrentIndex(1);

    auto *bandMenu = new QMenu(cmd_addBand);
    for (auto k : {ReportBandKind::Title, ReportBandKind::PageHeader, ReportBandKind::GroupHeader,
                   ReportBandKind::Detail, ReportBandKind::GroupFooter, ReportBandKind::Summary,
                   ReportBandKind::PageFooter}) {
        bandMenu->addAction(bandKindTitle(k), this, [this, k] { addBand(k); });
    }
    cmd_addBand->setMenu(bandMenu);
    cmd_addBand->setPopupMode(QToolButton::InstantPopup);

    for (QWidget *w : {static_cast<QWidget *>(cmd_addText), static_cast<QWidget *>(cmd_addLine),
                       static_cast<QWidget *>(cmd_addBox), static_cast<QWidget *>(cmd_addPicture),
                       static_cast<QWidget *>(cmd_addBand), static_cast<QWidget *>(cmd_delete)})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(u"显示比例"_s, this));
    bar->addWidget(designZoom);
    bar->addStretch();
    bar->addWidget(cmd_preview);
    bar->addWidget(cmd_save);
    bar->addWidget(cmd_close);

    m_scene = new QGraphicsScene(this);
    designView = new designer::DesignerView(this, m_scene, this);
    const auto applyZoom = [this] {
        const double z = designZoom->currentData().toDouble();
        // One scene unit is a millimetre, so at 100 % on a 96 dpi screen it covers 96 / 25.4,
        // about 3.78 pixels.
        designView->setTransform(QTransform::fromScale(z * logicalDpiX() / 25.4, z * logicalDpiY() / 25.4));
    };
    applyZoom();
    connect(designZoom, &QComboBox::currentIndexChanged, this, applyZoom);
    // Follows a click on an item. It only updates the indexes and the panel and doesn't rebuild
    // the scene, since the clicked item's handler is still running. An empty selection is ignored
    // because clicks on a band set the indexes through selectBand.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        if (m_updatingPanel)
            return;
        const auto sel = m_scene->selectedItems();
        if (sel.isEmpty())
            return;
        if (auto *e = dynamic_cast<ElementItem *>(sel.first())) {
            m_band = e->band();
            m_item = e->index();
            refreshPanel();
        }
    });

    // Item properties.
    auto *itemPage = new QWidget;
    auto *itemForm = new QFormLayout(itemPage);
    itemText = new QPlainTextEdit(itemPage);
    itemText->setObjectName(u"itemText"_s);
    itemText->setMaximumHeight(70);
    itemFormat = new QLineEdit(itemPage);
    itemFormat->setObjectName(u"itemFormat"_s);
    itemFormat->setPlaceholderText(u"如 0.00、#,##0.00、yyyy-mm-dd"_s);
    itemX = mmBox(itemPage, u"itemX"_s);
    itemY = mmBox(itemPage, u"itemY"_s);
    itemWidth = mmBox(itemPage, u"itemWidth"_s);
    itemHeight = mmBox(itemPage, u"itemHeight"_s);
    itemFontFamily = new QComboBox(itemPage);
    itemFontFamily->setObjectName(u"itemFontFamily"_s);
    // Editable, so that a template's font that isn't in this list can still be shown and kept.
    itemFontFamily->setEditable(true);
    itemFontFamily->addItems({u"宋体"_s, u"黑体"_s, u"楷体"_s, u"仿宋"_s, u"Arial"_s, u"Times New Roman"_s, u"Courier New"_s});
    itemFontSize = new QDoubleSpinBox(itemPage);
    itemFontSize->setObjectName(u"itemFontSize"_s);
    itemFontSize->setRange(4, 72);
    itemFontSize->setDecimals(1);
    itemFontSize->setKeyboardTracking(false);
    itemBold = checkBox(itemPage, u"itemBold"_s, u"粗体"_s);
    itemItalic = checkBox(itemPage, u"itemItalic"_s, u"斜体"_s);
    itemUnderline = checkBox(itemPage, u"itemUnderline"_s, u"下划线"_s);
    itemAlign = new QComboBox(itemPage);
    itemAlign->setObjectName(u"itemAlign"_s);
    // The data holds the Qt flag that applyPanel combines with the vertical one. refreshPanel
    // picks entries by position, so the order left, centre, right has to stay, and likewise top,
    // centre, bottom below.
    itemAlign->addItem(u"左对齐"_s, int(Qt::AlignLeft));
    itemAlign->addItem(u"居中"_s, int(Qt::AlignHCenter));
    itemAlign->addItem(u"右对齐"_s, int(Qt::AlignRight));
    itemVAlign = new QComboBox(itemPage);
    itemVAlign->setObjectName(u"itemVAlign"_s);
    itemVAlign->addItem(u"靠上"_s, int(Qt::AlignTop));
    itemVAlign->addItem(u"居中"_s, int(Qt::AlignVCenter));
    itemVAlign->addItem(u"靠下"_s, int(Qt::AlignBottom));
    itemWrap = checkBox(itemPage, u"itemWrap"_s, u"自动换行"_s);
    frameLeft = checkBox(itemPage, u"frameLeft"_s, u"左"_s);
    frameTop = checkBox(itemPage, u"frameTop"_s, u"上"_s);
    frameRight = checkBox(itemPage, u"frameRight"_s, u"右"_s);
    frameBottom = checkBox(itemPage, u"frameBottom"_s, u"下"_s);
    itemLineWidth = mmBox(itemPage, u"itemLineWidth"_s, 0, 5);
    // Line widths need finer steps than positions do: with one decimal, 0.28 would turn into 0.3.
    itemLineWidth->setDecimals(2);
    itemLineWidth->setSingleStep(0.1);

    auto row = [itemPage](std::initializer_list<QWidget *> widgets) {
        auto *w = new QWidget(itemPage);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : widgets)
            l->addWidget(x);
        l->addStretch();
        return w;
    };
    itemForm->addRow(u"内容"_s, itemText);
    fieldList = new QComboBox(itemPage);
    fieldList->setObjectName(u"fieldList"_s);
    for (const QString &n : m_vars.names())
        fieldList->addItem(n, n);
    if (m_table) {
        // The entry shows table and field, but its data is the bare field name. That is what goes
        // into the text, so a field cbch is inserted as [cbch].
        for (const QString &f : m_table->fieldNames())
            fieldList->addItem(u"%1.%2"_s.arg(Report::tableName(), f), f);
    }
    cmd_insertField = toolButton(itemPage, u"cmd_insertField"_s, u"插入"_s);
    itemForm->addRow(u"变量/字段"_s, row({fieldList, cmd_insertField}));
    itemForm->addRow(u"格式"_s, itemFormat);
    itemForm->addRow(u"位置"_s, row({itemX, itemY}));
    itemForm->addRow(u"大小"_s, row({itemWidth, itemHeight}));
    itemForm->addRow(u"字体"_s, row({itemFontFamily, itemFontSize}));
    itemForm->addRow(QString(), row({itemBold, itemItalic, itemUnderline}));
    itemForm->addRow(u"对齐"_s, row({itemAlign, itemVAlign, itemWrap}));
    itemForm->addRow(u"边框"_s, row({frameLeft, frameTop, frameRight, frameBottom}));
    itemForm->addRow(u"线宽"_s, itemLineWidth);
    functionTree = new QTreeWidget(itemPage);
    functionTree->setObjectName(u"functionTree"_s);
    functionTree->setHeaderLabels({u"函数"_s});
    functionTree->header()->hide();
    const auto &registry = ReportFunctionRegistry::instance();
    for (const QString &cat : registry.categories()) {
        auto *top = new QTreeWidgetItem(functionTree, {cat});
        for (const auto &f : registry.functionsIn(cat)) {
            auto *child = new QTreeWidgetItem(top, {u"%1(%2)"_s.arg(f.name, f.parameterHint)});
            child->setToolTip(0, f.description);
            // The help label reads the description from here. Category rows carry none, so the
            // label goes blank on them.
            child->setData(0, Qt::UserRole, f.description);
        }
    }
    functionHelp = new QLabel(itemPage);
    functionHelp->setWordWrap(true);
    itemForm->addRow(u"函数"_s, functionTree);
    itemForm->addRow(QString(), functionHelp);

    // Band properties.
    auto *bandPage = new QWidget;
    auto *bandForm = new QFormLayout(bandPage);
    bandTitle = new QLabel(bandPage);
    bandHeight = mmBox(bandPage, u"bandHeight"_s, 0, 1000);
    bandGroup = new QLineEdit(bandPage);
    bandGroup->setObjectName(u"bandGroup"_s);
    bandGroup->setPlaceholderText(u"如 [cbch]"_s);
    bandNewPage = checkBox(bandPage, u"bandNewPage"_s, u"每组另起一页"_s);
    bandForm->addRow(u"报表带"_s, bandTitle);
    bandForm->addRow(u"高度"_s, bandHeight);
    bandForm->addRow(u"分组表达式"_s, bandGroup);
    bandForm->addRow(QString(), bandNewPage);

    // Page properties.
    auto *pagePage = new QWidget;
    auto *pageForm = new QFormLayout(pagePage);
    pageSize = new QComboBox(pagePage);
    pageSize->setObjectName(u"pageSize"_s);
    for (const QString &s : {u"A4"_s, u"A5"_s, u"A3"_s, u"B5"_s, u"Letter"_s})
        pageSize->addItem(s, s);
    // This entry must stay last: refreshPanel falls back to the last index when the template's
    // size name isn't in the list.
    pageSize->addItem(u"自定义"_s, u"custom"_s);
    pageWidth = mmBox(pagePage, u"pageWidth"_s, 10, 2000);
    pageHeight = mmBox(pagePage, u"pageHeight"_s, 10, 2000);
    pageLandscape = checkBox(pagePage, u"pageLandscape"_s, u"横向"_s);
    marginLeftBox = mmBox(pagePage, u"marginLeft"_s, 0, 200);
    marginTopBox = mmBox(pagePage, u"marginTop"_s, 0, 200);
    marginRightBox = mmBox(pagePage, u"marginRight"_s, 0, 200);
    marginBottomBox = mmBox(pagePage, u"marginBottom"_s, 0, 200);
    pageForm->addRow(u"纸张"_s, pageSize);
    pageForm->addRow(u"宽度"_s, pageWidth);
    pageForm->addRow(u"高度"_s, pageHeight);
    pageForm->addRow(QString(), pageLandscape);
    pageForm->addRow(u"左边距"_s, marginLeftBox);
    pageForm->addRow(u"上边距"_s, marginTopBox);
    pageForm->addRow(u"右边距"_s, marginRightBox);
    pageForm->addRow(u"下边距"_s, marginBottomBox);

    m_panels = new QStackedWidget(this);
    // refreshPanel switches by index: 0 is the page, 1 the band and 2 the item, so the order of
    // these calls matters.
    m_panels->addWidget(pagePage);
    m_panels->addWidget(bandPage);
    m_panels->addWidget(itemPage);
    m_panels->setMinimumWidth(330);

    auto *split = new QSplitter(this);
    split->addWidget(designView);
    split->addWidget(m_panels);
    split->setStretchFactor(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(cmd_addText, &QToolButton::clicked, this, [this] { addItem(ReportItemKind::Text); });
    connect(cmd_addLine, &QToolButton::clicked, this, [this] { addItem(ReportItemKind::Line); });
    connect(cmd_addBox, &QToolButton::clicked, this, [this] { addItem(ReportItemKind::Box); });
    connect(cmd_addPicture, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, u"选择图片"_s, QFileInfo(m_path).absolutePath(),
                                                          u"图片 (*.png *.jpg *.jpeg *.bmp)"_s);
        // A cancelled dialog returns an empty name and passes silently; only a file that can't be
        // read brings the warning.
        if (!file.isEmpty() && !addPicture(file))
            showWarning(this, u"不能读取图片文件：%1"_s.arg(QDir::toNativeSeparators(file)));
    });
    connect(cmd_delete, &QToolButton::clicked, this, &ReportDesigner::deleteSelected);
    connect(cmd_preview, &QToolButton::clicked, this, &ReportDesigner::previewReport);
    connect(cmd_save, &QToolButton::clicked, this, &ReportDesigner::save);
    connect(cmd_close, &QToolButton::clicked, this, &QDialog::close);
    connect(cmd_insertField, &QToolButton::clicked, this, [this] {
        if (fieldList->currentIndex() >= 0)
            insertIntoText(u'[' + fieldList->currentData().toString() + u']');
    });
    connect(functionTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        functionHelp->setText(cur ? cur->data(0, Qt::UserRole).toString() : QString());
    });
    connect(functionTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        // Only functions have a parent row, so double-clicking a category inserts nothing. The
        // parameter hint goes in with the name, ready to be overwritten.
        if (it && it->parent())
            insertIntoText(u'[' + it->text(0) + u']');
    });

    // textChanged also fires when refreshPanel fills the box, and only m_updatingPanel keeps that
    // from being written back. For line edits textEdited is used, which reports just the user's
    // own changes.
    connect(itemText, &QPlainTextEdit::textChanged, this, &ReportDesigner::applyPanel);
    connect(itemFormat, &QLineEdit::textEdited, this, &ReportDesigner::applyPanel);
    for (QDoubleSpinBox *b : {itemX, itemY, itemWidth, itemHeight, itemFontSize, itemLineWidth})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyPanel);
    connect(itemFontFamily, &QComboBox::currentTextChanged, this, &ReportDesigner::applyPanel);
    for (QComboBox *c : {itemAlign, itemVAlign})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyPanel);
    for (QCheckBox *c : {itemBold, itemItalic, itemUnderline, itemWrap, frameLeft, frameTop, frameRight, frameBottom})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyPanel);
    connect(bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBandPanel);
    connect(bandGroup, &QLineEdit::textEdited, this, &ReportDesigner::applyBandPanel);
    connect(bandNewPage, &QCheckBox::toggled, this, &ReportDesigner::applyBandPanel);
    connect(pageSize, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyPagePanel);
    for (QDoubleSpinBox *b : {pageWidth, pageHeight, marginLeftBox, marginTopBox, marginRightBox, marginBottomBox})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyPagePanel);
    connect(pageLandscape, &QCheckBox::toggled, this, &ReportDesigner::applyPagePanel);
}

// Gives the scene y of the band's content, below its label strip. Out-of-range indexes give 0, as
// does any index before the first rebuildScene.
double ReportDesigner::bandTop(int band) const
{
    if (band < 0 || band >= int(m_bandTops.size()))
        return 0;
    return m_bandTops[band];
}

// Gives the item's place in the scene, by the same sum as ElementItem::sync; the two have to stay
// alike, because a difference would make a plain click look like a drag.
QPointF ReportDesigner::bandTopLeft(int band, const ReportItem &item) const
{
    return QPointF(marginLeft() + item.rect.x(), bandTop(band) + item.rect.y());
}

// Searches from the bottom up, counting a label strip as part of the band below it. With bands 20
// and 30 mm high the tops are 5 and 30, so y = 24 gives band 0 and y = 26, inside the second
// strip, gives band 1. Positions above the page give the first band, those below it the last; -1
// means there are no bands.
int ReportDesigner::bandAt(double sceneY) const
{
    for (int b = int(m_bandTops.size()) - 1; b >= 0; --b) {
        if (sceneY >= m_bandTops[b] - designer::kStrip)
            return b;
    }
    return m_tpl.bands.isEmpty() ? -1 : 0;
}

// Discards the scene and draws it anew from m_tpl, the selection included. clear() deletes the
// items, so code called from an item's mouse handler has to queue this. The guard is a plain flag,
// set to false at the end, so this mustn't be called in the middle of refreshPanel.
void ReportDesigner::rebuildScene()
{
    m_updatingPanel = true;
    m_scene->clear();
    m_bandTops.clear();
    const QSizeF paper = m_tpl.page.paperSize();
    double y = 0;
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        const ReportBand &band = m_tpl.bands[b];
        auto *strip = m_scene->addRect(QRectF(0, y, paper.width(), designer::kStrip), Qt::NoPen, QColor(225, 232, 245));
        strip->setZValue(0);
        QString label = bandKindTitle(band.kind);
        if (!band.groupExpression.isEmpty())
            label += u"  " + band.groupExpression;
        auto *text = m_scene->addSimpleText(label, reportQFont(ReportFont{}));
        // Scales the label so that its height is 60 % of the strip, 3 mm: a text 15 units high
        // gets the factor 0.2. The qMax prevents a division by zero.
        text->setScale(designer::kStrip * 0.6 / qMax(1.0, text->boundingRect().height()));
        text->setPos(1, y + designer::kStrip * 0.15);
        text->setBrush(QColor(60, 60, 120));
        y += designer::kStrip;
        m_bandTops.push_back(y);
        // A band of height 0 still gets a clickable area of 0.5 mm. The running y below uses the
        // true height, so the layout isn't shifted.
        auto *area = new designer::BandArea(this, b, QRectF(0, y, paper.width(), qMax(0.5, band.height)));
        area->setPen(Qt::NoPen);
        // The tint marks a band that is selected itself, not one that merely holds the selected
        // item.
        area->setBrush(b == m_band && m_item < 0 ? QColor(255, 252, 225) : QColor(Qt::white));
        area->setZValue(0);
        m_scene->addItem(area);
        QPen guide(QColor(200, 200, 200));
        guide.setCosmetic(true);
        guide.setStyle(Qt::DashLine);
        m_scene->addLine(0, y + band.height, paper.width(), y + band.height, guide)->setZValue(1);
        m_scene->addLine(m_tpl.page.marginLeft, y, m_tpl.page.marginLeft, y + band.height, guide)->setZValue(1);
        m_scene->addLine(paper.width() - m_tpl.page.marginRight, y, paper.width() - m_tpl.page.marginRight,
                         y + band.height, guide)->setZValue(1);
        y += band.height;
    }
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        for (int i = 0; i < m_tpl.bands[b].items.size(); ++i) {
            auto *e = new ElementItem(this, &m_tpl, b, i);
            m_scene->addItem(e);
            // The old selection went with the old items, so it is restored by index. The signal
            // this sends is ignored thanks to the guard.
            if (b == m_band && i == m_item)
                e->setSelected(true);
        }
    }
    // Leaves 5 mm of background around the page on all sides.
    m_scene->setSceneRect(QRectF(-5, -5, paper.width() + 10, y + 10));
    m_updatingPanel = false;
}

// Returns nullptr when a band, the page or nothing valid is selected, which callers use as their
// test. The pointer leads into the band's item list, so fetch it again after adding or removing
// items.
ReportItem *ReportDesigner::currentItem()
{
    if (m_band < 0 || m_band >= m_tpl.bands.size() || m_item < 0 || m_item >= m_tpl.bands[m_band].items.size())
        return nullptr;
    return &m_tpl.bands[m_band].items[m_item];
}

// Shows the page for the current selection: item, else band, else paper. The guard is essential,
// since each setter below may send a change signal, and applyPanel would then write a half-filled
// panel, still holding the previous item's values, into the new one.
void ReportDesigner::refreshPanel()
{
    m_updatingPanel = true;
    const ReportItem *it = currentItem();
    if (it) {
        m_panels->setCurrentIndex(2);
        const bool isText = it->kind == ReportItemKind::Text;
        itemText->setPlainText(it->text);
        itemFormat->setText(it->format);
        itemX->setValue(it->rect.x());
        itemY->setValue(it->rect.y());
        itemWidth->setValue(it->rect.width());
        itemHeight->setValue(it->rect.height());
        // An item without a font of its own shows the template's default.
        const ReportFont f = it->font.value_or(m_tpl.font);
        itemFontFamily->setCurrentText(f.family);
        itemFontSize->setValue(f.size);
        itemBold->setChecked(f.bold);
        itemItalic->setChecked(f.italic);
        itemUnderline->setChecked(f.underline);
        // Flags are tested in turn: no horizontal match shows as left, and in the next line no
        // vertical match shows as centred.
        itemAlign->setCurrentIndex(it->alignment & Qt::AlignHCenter ? 1 : (it->alignment & Qt::AlignRight ? 2 : 0));
        itemVAlign->setCurrentIndex(it->alignment & Qt::AlignTop ? 0 : (it->alignment & Qt::AlignBottom ? 2 : 1));
        itemWrap->setChecked(it->wordWrap);
        frameLeft->setChecked(it->frame & FrameLeft);
        frameTop->setChecked(it->frame & FrameTop);
        frameRight->setChecked(it->frame & FrameRight);
        frameBottom->setChecked(it->frame & FrameBottom);
        itemLineWidth->setValue(it->lineWidth);
        // Lines, boxes and pictures keep only position, size and line width editable, matching
        // what applyPanel writes for them.
        for (QWidget *w : std::initializer_list<QWidget *>{itemText, itemFormat, itemFontFamily, itemFontSize, itemBold,
                                                           itemItalic, itemUnderline, itemAlign, itemVAlign, itemWrap,
                                                           frameLeft, frameTop, frameRight, frameBottom, fieldList,
                                                           cmd_insertField, functionTree})
            w->setEnabled(isText);
    } else if (m_band >= 0 && m_band < m_tpl.bands.size()) {
        m_panels->setCurrentIndex(1);
        const ReportBand &band = m_tpl.bands[m_band];
        bandTitle->setText(bandKindTitle(band.kind));
        bandHeight->setValue(band.height);
        bandGroup->setText(band.groupExpression);
        // Both group bands can have an expression, but only the header can start a new page.
        const bool group = band.kind == ReportBandKind::GroupHeader || band.kind == ReportBandKind::GroupFooter;
        bandGroup->setEnabled(group);
        bandNewPage->setChecked(band.newPage);
        bandNewPage->setEnabled(band.kind == ReportBandKind::GroupHeader);
    } else {
        m_panels->setCurrentIndex(0);
        const int sizeIndex = pageSize->findData(m_tpl.page.sizeName);
        pageSize->setCurrentIndex(sizeIndex < 0 ? pageSize->count() - 1 : sizeIndex);
        pageWidth->setValue(m_tpl.page.width);
        pageHeight->setValue(m_tpl.page.height);
        const bool custom = m_tpl.page.sizeName == u"custom";
        pageWidth->setEnabled(custom);
        pageHeight->setEnabled(custom);
        pageLandscape->setChecked(m_tpl.page.landscape);
        marginLeftBox->setValue(m_tpl.page.marginLeft);
        marginTopBox->setValue(m_tpl.page.marginTop);
        marginRightBox->setValue(m_tpl.page.marginRight);
        marginBottomBox->setValue(m_tpl.page.marginBottom);
    }
    cmd_delete->setEnabled(m_band >= 0);
    m_updatingPanel = false;
}

// Writes the whole item panel back, whichever widget changed. It updates the one scene item in
// place instead of rebuilding, so it stays cheap enough to run on each typed character.
void ReportDesigner::applyPanel()
{
    if (m_updatingPanel)
        return;
    ReportItem *it = currentItem();
    if (!it)
        return;
    if (it->kind == ReportItemKind::Text) {
        it->text = itemText->toPlainText();
        it->format = itemFormat->text();
        ReportFont f = it->font.value_or(m_tpl.font);
        f.family = itemFontFamily->currentText();
        f.size = itemFontSize->value();
        f.bold = itemBold->isChecked();
        f.italic = itemItalic->isChecked();
        f.underline = itemUnderline->isChecked();
        // A font equal to the default is stored as none, so the item goes on following the
        // template's font if that changes.
        if (f == m_tpl.font)
            it->font.reset();
        else
            it->font = f;
        it->alignment = Qt::Alignment(itemAlign->currentData().toInt() | itemVAlign->currentData().toInt());
        it->wordWrap = itemWrap->isChecked();
        it->frame = (frameLeft->isChecked() ? FrameLeft : 0) | (frameTop->isChecked() ? FrameTop : 0)
            | (frameRight->isChecked() ? FrameRight : 0) | (frameBottom->isChecked() ? FrameBottom : 0);
    }
    it->rect = QRectF(itemX->value(), itemY->value(), itemWidth->value(), itemHeight->value());
    it->lineWidth = itemLineWidth->value();
    setModified();
    for (QGraphicsItem *g : m_scene->items()) {
        // The scene also holds strips, labels and guide lines, so the cast picks out the items and
        // the indexes find the edited one.
        if (auto *e = dynamic_cast<ElementItem *>(g); e && e->band() == m_band && e->index() == m_item)
            e->sync();
    }
}

// A new height shifts the bands below, so the scene is rebuilt in full. The panel isn't refreshed:
// it already shows these values, and setting the text again would throw the cursor to the end
// while the user types.
void ReportDesigner::applyBandPanel()
{
    if (m_updatingPanel || m_band < 0 || m_band >= m_tpl.bands.size())
        return;
    ReportBand &band = m_tpl.bands[m_band];
    band.height = bandHeight->value();
    band.groupExpression = bandGroup->text();
    band.newPage = bandNewPage->isChecked();
    setModified();
    rebuildScene();
}

// A named size is set by its name alone, while "custom" takes the two boxes, which at first still
// hold the size chosen before. The refresh at the end shows the resulting measures and enables or
// disables those boxes.
void ReportDesigner::applyPagePanel()
{
    if (m_updatingPanel)
        return;
    ReportPageSetup &p = m_tpl.page;
    const QString size = pageSize->currentData().toString();
    if (size == u"custom")
        p.setSize(size, pageWidth->value(), pageHeight->value());
    else
        p.setSize(size);
    p.landscape = pageLandscape->isChecked();
    p.marginLeft = marginLeftBox->value();
    p.marginTop = marginTopBox->value();
    p.marginRight = marginRightBox->value();
    p.marginBottom = marginBottomBox->value();
    setModified();
    rebuildScene();
    refreshPanel();
}

void ReportDesigner::setModified()
{
    m_modified = true;
}

// Changes the selection and redraws both sides. An item of -1 selects the band itself, and a band
// of -1 the page. Since it rebuilds the scene, mouse handlers of scene items reach it only through
// a queued call.
void ReportDesigner::selectItem(int band, int item)
{
    m_band = band;
    m_item = item;
    rebuildScene();
    refreshPanel();
}

void ReportDesigner::selectBand(int band)
{
    selectItem(band, -1);
}

void ReportDesigner::clearSelection()
{
    selectItem(-1, -1);
}

// Chooses where a new item goes: the selected band, else the detail, title or page header band,
// whichever is found first, else the first band. It returns -1 only for a template without bands.
int ReportDesigner::targetBand() const
{
    if (m_band >= 0 && m_band < m_tpl.bands.size())
        return m_band;
    for (auto k : {ReportBandKind::Detail, ReportBandKind::Title, ReportBandKind::PageHeader}) {
        const int b = m_tpl.bandIndex(k);
        if (b >= 0)
            return b;
    }
    return m_tpl.bands.isEmpty() ? -1 : 0;
}

void ReportDesigner::addItem(ReportItemKind kind)
{
    int band = targetBand();
    // An empty template gets a detail band 20 mm high, so that the item has somewhere to go.
    if (band < 0)
        band = m_tpl.ensureBand(ReportBandKind::Detail, 20);
    ReportItem item;
    item.kind = kind;
    switch (kind) {
    case ReportItemKind::Text:
        item.rect = QRectF(2, 1, 30, 6);
        item.text = u"文本"_s;
        break;
    case ReportItemKind::Line:
        // Height 0 makes the line horizontal.
        item.rect = QRectF(2, 1, 40, 0);
        break;
    case ReportItemKind::Box:
        item.rect = QRectF(2, 1, 40, 10);
        break;
    case ReportItemKind::Picture:
        item.rect = QRectF(2, 1, 20, 20);
        break;
    }
    m_tpl.bands[band].items.append(item);
    setModified();
    // Appending makes the new item the last one, and it is selected at once; addPicture relies on
    // that.
    selectItem(band, int(m_tpl.bands[band].items.size()) - 1);
}

// Reads the file before touching the template, so a failure returns false and changes nothing. The
// picture is stored in the template as PNG, whatever format it came in, and the file isn't needed
// afterwards.
bool ReportDesigner::addPicture(const QString &file)
{
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    addItem(ReportItemKind::Picture);
    // Never nullptr here, since addItem has just selected the new item.
    ReportItem *it = currentItem();
    it->pictureData = png;
    // Keep the picture's proportions within a 40 mm square.
    const QSizeF size = QSizeF(image.size()).scaled(QSizeF(40, 40), Qt::KeepAspectRatio);
    // A picture of 400 x 200 pixels becomes 40 x 20 mm. Small pictures are enlarged to fit in the
    // same way.
    it->rect.setSize(size);
    // addItem has already drawn the item, but without data and at its starting size, so it has to
    // be drawn again.
    rebuildScene();
    refreshPanel();
    return true;
}

// Group bands are inserted anew on each call, so groups can be nested. Other kinds go through
// ensureBand, which supplies the index to select.
void ReportDesigner::addBand(ReportBandKind kind)
{
    int at = -1;
    if (kind == ReportBandKind::GroupHeader || kind == ReportBandKind::GroupFooter) {
        ReportBand band;
        band.kind = kind;
        band.height = 8;
        // The empty brackets are a start for the expression the user fills in.
        band.groupExpression = kind == ReportBandKind::GroupHeader ? u"[]"_s : QString();
        // Headers go after the other group headers, footers before the other group footers.
        int pos = 0;
        if (kind == ReportBandKind::GroupHeader) {
            // With title, page header and detail the new header goes to index 2; a second one goes
            // to 3, after the first and next to the detail band.
            while (pos < m_tpl.bands.size() && (m_tpl.bands[pos].kind == ReportBandKind::Title
                                                || m_tpl.bands[pos].kind == ReportBandKind::PageHeader
                                                || m_tpl.bands[pos].kind == ReportBandKind::GroupHeader))
                ++pos;
        } else {
            // Stops at the first group footer, summary or page footer, so a newer footer lies
            // nearer the detail band than older ones, mirroring the headers.
            while (pos < m_tpl.bands.size() && m_tpl.bands[pos].kind != ReportBandKind::GroupFooter
                   && m_tpl.bands[pos].kind != ReportBandKind::Summary && m_tpl.bands[pos].kind != ReportBandKind::PageFooter)
                ++pos;
        }
        m_tpl.bands.insert(pos, band);
        at = pos;
    } else {
        at = m_tpl.ensureBand(kind, 10);
    }
    setModified();
    selectBand(at);
}

// The item is tried first, because m_band is set for a selected item too. Items go without a
// question, bands only after one.
void ReportDesigner::deleteSelected()
{
    if (currentItem()) {
        m_tpl.bands[m_band].items.removeAt(m_item);
        // m_band stays, so the band is now selected, and deleting once more asks about the band
        // itself.
        m_item = -1;
        setModified();
        rebuildScene();
        refreshPanel();
        return;
    }
    if (m_band >= 0 && m_band < m_tpl.bands.size()) {
        if (!askYesNo(this, u"是否删除“%1”报表带及其中的全部内容？"_s.arg(bandKindTitle(m_tpl.bands[m_band].kind))))
            return;
        m_tpl.bands.removeAt(m_band);
        setModified();
        clearSelection();
    }
}

// Moves within the band only; unlike dragging, it never hands the item to another band. The sum is
// snapped, so 10.04 plus 1 becomes 11.0 and repeated steps don't pile up rounding errors.
void ReportDesigner::moveSelected(double dxMm, double dyMm)
{
    ReportItem *it = currentItem();
    if (!it)
        return;
    it->rect.moveTo(designer::snap(it->rect.x() + dxMm), designer::snap(it->rect.y() + dyMm));
    setModified();
    rebuildScene();
    refreshPanel();
}

void ReportDesigner::resizeSelected(double dwMm, double dhMm)
{
    ReportItem *it = currentItem();
    if (!it)
        return;
    double w = designer::snap(it->rect.width() + dwMm);
    double h = designer::snap(it->rect.height() + dhMm);
    // Lines are exempt from the 1 mm minimum, as a horizontal one has height 0 and a negative size
    // turns its direction.
    if (it->kind != ReportItemKind::Line) {
        w = qMax(1.0, w);
        h = qMax(1.0, h);
    }
    it->rect.setSize(QSizeF(w, h));
    setModified();
    rebuildScene();
    refreshPanel();
}

// Takes the scene rectangle of a finished drag and stores it relative to a band. With band tops at
// 5 and 30 and a left margin of 10, a 30 x 6 mm text dropped at (22, 40) has its centre at y = 43,
// so it goes to band 1 as (12, 10).
void ReportDesigner::itemDragged(int band, int item, const QRectF &sceneRect)
{
    if (band < 0 || band >= m_tpl.bands.size() || item < 0 || item >= m_tpl.bands[band].items.size())
        return;
    // A copy, because removeAt below destroys the original when the band changes.
    ReportItem moved = m_tpl.bands[band].items[item];
    // The band under the item's centre takes it (a line: its start).
    const double probe = moved.kind == ReportItemKind::Line ? sceneRect.top()
                                                             : sceneRect.top() + qMax(0.0, sceneRect.height()) / 2;
    int target = bandAt(probe);
    if (target < 0)
        target = band;
    // The top is measured from the target band, not the old one. It turns negative if the item
    // starts above that band's content.
    moved.rect = QRectF(designer::snap(sceneRect.left() - marginLeft()), designer::snap(sceneRect.top() - bandTop(target)),
                        designer::snap(sceneRect.width()), designer::snap(sceneRect.height()));
    int index = item;
    if (target == band) {
        m_tpl.bands[band].items[item] = moved;
    } else {
        m_tpl.bands[band].items.removeAt(item);
        m_tpl.bands[target].items.append(moved);
        // The item goes to the end of its new band, and the selection has to follow it there.
        index = int(m_tpl.bands[target].items.size()) - 1;
    }
    setModified();
    // The scene is rebuilt outside the item's own mouse handler, which is still running.
    QMetaObject::invokeMethod(this, [this, target, index] { selectItem(target, index); }, Qt::QueuedConnection);
}

// Arrows move the item by 1 mm, or by 0.1 mm with Ctrl. With Shift they resize it instead, right
// and down making it larger. The event is accepted only if it was used, since DesignerView passes
// the rest on.
void ReportDesigner::keyFromView(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double step = ctrl ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete:
        if (m_band >= 0) {
            deleteSelected();
            event->accept();
        }
        return;
    default:
        return;
    }
    if (!currentItem())
        return;
    if (shift)
        resizeSelected(dx, dy);
    else
        moveSelected(dx, dy);
    event->accept();
}

void ReportDesigner::insertIntoText(const QString &snippet)
{
    if (!currentItem() || currentItem()->kind != ReportItemKind::Text)
        return;
    // Changing the widget is enough: its textChanged signal runs applyPanel, which stores the text
    // in the template.
    itemText->insertPlainText(snippet);
    itemText->setFocus();
}

// After a failure the changes still count as unsaved, and the false result keeps confirmClose from
// letting the window close.
bool ReportDesigner::save()
{
    QString error;
    if (!m_tpl.save(m_path, &error)) {
        showError(this, error);
        return false;
    }
    m_modified = false;
    m_saved = true;
    return true;
}

// Previews the template as it stands in the editor, unsaved changes included, with the variables
// and table given to the designer.
void ReportDesigner::previewReport()
{
    Report report;
    report.setTemplate(m_tpl, m_path);
    report.variables().merge(m_vars);
    report.setTable(m_table);
    report.preview(this);
}

// Returns true when the window may close. Yes counts only if saving succeeds, No discards the
// changes, and any other answer keeps the window open.
bool ReportDesigner::confirmClose()
{
    if (!m_modified)
        return true;
    const auto answer = showMessage(this, {QMessageBox::Question, messageTitle(), u"报表格式已修改，是否保存？"_s,
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes});
    if (answer == QMessageBox::Yes)
        return save();
    return answer == QMessageBox::No;
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, which asks confirmClose again.
    // Clearing the flag first prevents a second question, above all after the user answered No.
    m_modified = false;
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the question has to be asked here as well.
void ReportDesigner::reject()
{
    if (!confirmClose())
        return;
    m_modified = false;
    QDialog::reject();
}

} // namespace tapbill
