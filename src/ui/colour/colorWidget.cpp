/*
 * Shows the colour quantities of a spectrum and lets the operator choose observer and illuminant.
 * The constructor makes only the scroll frame and gives the selection its first choices; the
 * controls follow on the first showing or the first use. From then on the choosers feed the
 * selection, which loads tables and white point and names the locus for the diagram. Results come
 * in through the setters, where triples go to the selection's record as well as to the labels.
 */
#include "ui/colour/colorWidget.h"

#include "ui/colour/CIEdiagram.h"
#include "colour/ColourTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/WrappingComboBox.h"
#include <QTextStream>
#include <QVBoxLayout>

namespace {
QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}
} // namespace

// The panel stores its host by reference, so the default one is a static object that outlives
// every panel using it.
const ColourPanelHost &colorWidget::noHost()
{
    static const ColourPanelHost none;
    return none;
}

colorWidget::colorWidget(const ColourPanelHost &host, QWidget *parent)
    : QWidget(parent), host(host)
{
    // The rule also reaches descendants added later, so the controls made on first showing get
    // this font size too.
    setStyleSheet("QWidget{font-size: 15px;}");
    createUi();
    // The choosers show their first entries until the operator picks others.
    selection.setChoices(observerFiles.isEmpty() ? QString() : observerFiles.constBegin().key(),
                         illuminantFiles.isEmpty() ? QString() : illuminantFiles.constBegin().key());
    // Called on the selection directly: the panel's own applyWhitePoint reads the choosers and
    // would create all the controls at once.
    selection.applyWhitePoint();
}

colorWidget::~colorWidget() = default;

void colorWidget::setVisible(bool visible)
{
    // The controls are made before the base class shows the panel, so the first layout already
    // includes them. Hiding a panel that was never shown creates nothing.
    if (visible)
        ensureControls();
    QWidget::setVisible(visible);
}

void colorWidget::ensureControls() const
{
    // nameLabel stands for the whole set, since createControls makes all of them in one go. The
    // cast lets const callers trigger this too, so the panel object itself must not be declared
    // const.
    if (!nameLabel)
        const_cast<colorWidget *>(this)->createControls();
}

// ---- construction ----------------------------------------------------------------------------

void colorWidget::createUi()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Only the height scrolls: a column of values cut off at the side would hide its third value.
    scrollArea = new PageScrollArea(this);
    scrollArea->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(scrollArea);
}

void colorWidget::createControls()
{
    // The choosers are filled before any connection, so their first entries are current
    // without a change notification.
    auto *content = new QWidget(scrollArea);
    auto *column = new QVBoxLayout(content);

    // 1. Name row.
    auto *nameRow = new QHBoxLayout();
    auto *nameCaption = new QLabel(tr("光谱名称:"), content);
    nameCaption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    nameLabel = new QLabel("-", content);
    nameRow->addWidget(nameCaption);
    nameRow->addWidget(nameLabel);
    column->addLayout(nameRow);

    // 2. The two boxes, in a group without border.
    auto *boxes = new QGroupBox(content);
    boxes->setStyleSheet("QGroupBox { border: none; }");
    auto *boxRow = new QHBoxLayout(boxes);
    computeBox = new QCheckBox(tr("计算"), boxes);
    computeBox->setObjectName(QStringLiteral("computeBox"));
    saveBox = new QCheckBox(tr("保存"), boxes);
    boxRow->addWidget(computeBox);
    boxRow->addWidget(saveBox);
    column->addWidget(boxes);

    // 3. Observer and illuminant.
    column->addWidget(createSelectionGroup(content));

    // 4. The seven groups of three.
    struct TripleSpec
    {
        const char *title;
        const char *captions[3];
    };
    // The rows must follow the order of TripleGroup: g is the index under which the labels are
    // stored, and showTriple finds them by the enum value. A row out of place would show its
    // numbers under another group's title.
    const TripleSpec triples[TripleGroups] = {
        {"XYZ", {"|X:", "|Y:", "|Z:"}},
        {"xyY", {"|x:", "|y:", "|Y:"}},
        {"Lab", {"|L:", "|a:", "|b:"}},
        {"Luv", {"|L:", "|u:", "|v:"}},
        {"LCH_ab", {"|L(Lab):", "|C(Lab):", "|H(Lab):"}},
        {"LCH_uv", {"|L(Luv):", "|C(Luv):", "|H(Luv):"}},
        {"sRGB", {"|R:", "|G:", "|B:"}},
    };
    for (int g = 0; g < TripleGroups; ++g) {
        // Titles and captions are read as Latin-1, so text outside that set would need another
        // conversion here.
        auto *group = new QGroupBox(QString::fromLatin1(triples[g].title), content);
        auto *row = new QHBoxLayout(group);
        for (int i = 0; i < 3; ++i) {
            row->addWidget(new QLabel(QString::fromLatin1(triples[g].captions[i]), group));
            tripleLabels[size_t(g)][size_t(i)] = valueLabel(group);
            row->addWidget(tripleLabels[size_t(g)][size_t(i)]);
        }
        column->addWidget(group);
    }

    // 5. Colour temperature and dominant wavelength.
    auto *cctGroup = new QGroupBox(content);
    auto *cctRow = new QHBoxLayout(cctGroup);
    cctRow->addWidget(new QLabel("|CCT:", cctGroup));
    cctLabel = valueLabel(cctGroup);
    cctRow->addWidget(cctLabel);
    cctRow->addWidget(new QLabel(tr("|主波长:"), cctGroup));
    dominantWavelengthLabel = valueLabel(cctGroup);
    cctRow->addWidget(dominantWavelengthLabel);
    column->addWidget(cctGroup);

    // 6. The two reflectances.
    auto *reflectanceGroup = new QGroupBox(content);
    auto *reflectanceRow = new QHBoxLayout(reflectanceGroup);
    reflectanceRow->addWidget(new QLabel(tr("太阳光反射比:"), reflectanceGroup));
    solarLabel = valueLabel(reflectanceGroup);
    reflectanceRow->addWidget(solarLabel);
    reflectanceRow->addWidget(new QLabel(tr("近红外反射比:"), reflectanceGroup));
    nirLabel = valueLabel(reflectanceGroup);
    reflectanceRow->addWidget(nirLabel);
    column->addWidget(reflectanceGroup);

    // 7. The chromaticity diagram.
    diagram = new CIEdiagram(content);
    column->addWidget(diagram);

    // The cast holds because createUi stores a PageScrollArea in this pointer, which is declared
    // with the base type. Another kind of scroll area there would break it.
    static_cast<PageScrollArea *>(scrollArea)->setPageWidget(content);
    connect(observerCombo, &QComboBox::currentTextChanged, this, [this] { onObserverChanged(); });
    connect(illuminantCombo, &QComboBox::currentTextChanged, this, [this] { onIlluminantChanged(); });
    // clicked reports the operator's clicks but not setChecked, so code that sets a box this way
    // must also set the flag in the selection.
    connect(computeBox, &QCheckBox::clicked, this, [this](bool on) { selection.computeEnabled = on; });
    connect(saveBox, &QCheckBox::clicked, this, [this](bool on) { selection.saveEnabled = on; });
}

QGroupBox *colorWidget::createSelectionGroup(QWidget *parent)
{
    auto *group = new QGroupBox(tr("标准选择"), parent);
    auto *row = new QHBoxLayout(group);
    observerCombo = new WrappingComboBox(group);
    illuminantCombo = new WrappingComboBox(group);
    // The tables each choice reads, as debug lines (shown when debug lines are asked for).
    for (auto it = observerFiles.constBegin(); it != observerFiles.constEnd(); ++it) {
        observerCombo->addItem(it.key());
        qDebug().noquote() << "observer" << it.key() << "colour matching" << it.value().colourMatching << "locus"
                           << it.value().locus;
    }
    for (auto it = illuminantFiles.constBegin(); it != illuminantFiles.constEnd(); ++it) {
        illuminantCombo->addItem(it.key());
        qDebug().noquote() << "illuminant" << it.key();
    }
    row->addWidget(new QLabel(tr("标准观察者:"), group));
    row->addWidget(observerCombo);
    row->addWidget(new QLabel(tr("测量光源:"), group));
    row->addWidget(illuminantCombo);
    return group;
}

// ---- choosers -------------------------------------------------------------------------------

void colorWidget::readChoices()
{
    ensureControls();
    // Both texts are passed on whichever chooser changed, so the white point is worked out from
    // the pair now on display.
    selection.setChoices(observerCombo->currentText(), illuminantCombo->currentText());
}

void colorWidget::onObserverChanged()
{
    ensureControls();
    readChoices();
    // An empty name means there is no locus to show, and the diagram then keeps the one it has.
    const QString locus = selection.chooseObserver(observerCombo->currentText());
    if (!locus.isEmpty())
        diagram->setObserver(locus);
}

void colorWidget::onIlluminantChanged()
{
    readChoices();
    selection.chooseIlluminant(illuminantCombo->currentText());
}

void colorWidget::applyWhitePoint()
{
    readChoices();
    selection.applyWhitePoint();
}

// ---- results --------------------------------------------------------------------------------

void colorWidget::showTriple(TripleGroup group, const char *key, double a, double b, double c)
{
    ensureControls();
    // The record gets the full values and only the label text is rounded: 95.04712 is recorded as
    // it is and shown as 95.0471.
    selection.recordTriple(key, a, b, c);
    // group picks the row of labels, so it has to be one of the seven real groups; TripleGroups is
    // their count and lies past the end.
    const double values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        tripleLabels[size_t(group)][size_t(i)]->setText(fixed(values[i], 4));
}

void colorWidget::setXYZ(double X, double Y, double Z)
{
    showTriple(GroupXYZ, ColourSelection::xyzKey, X, Y, Z);
}

void colorWidget::setxyY(double x, double y, double Y)
{
    showTriple(GroupxyY, ColourSelection::xyYKey, x, y, Y); // makes the controls
    // diagram is null until the controls exist, so this must stay after showTriple. The marker
    // uses the unrounded x and y.
    diagram->showSamplePoint(x, y);
}

void colorWidget::setLab(double L, double a, double b)
{
    showTriple(GroupLab, ColourSelection::labKey, L, a, b);
}

void colorWidget::setLCHab(double L, double C, double h)
{
    showTriple(GroupLCHab, ColourSelection::lchAbKey, L, C, h);
}

void colorWidget::setLuv(double L, double u, double v)
{
    showTriple(GroupLuv, ColourSelection::luvKey, L, u, v);
}

void colorWidget::setLCHuv(double L, double C, double h)
{
    showTriple(GroupLCHuv, ColourSelection::lchUvKey, L, C, h);
}

void colorWidget::setSRGB(double R, double G, double B)
{
    showTriple(GroupSRGB, ColourSelection::srgbKey, R, G, B);
}

void colorWidget::setCctAndDominantWavelength(double cct, double dominantWavelength)
{
    // These two values go to the labels only. They are not recorded in the selection, so
    // resultMapCopy does not receive them from here; the same holds for the reflectances below.
    ensureControls();
    cctLabel->setText(fixed(cct, 1));
    dominantWavelengthLabel->setText(fixed(dominantWavelength, 1));
}

void colorWidget::setReflectance(double solar, double nir)
{
    ensureControls();
    solarLabel->setText(fixed(solar, 2));
    nirLabel->setText(fixed(nir, 2));
}

void colorWidget::setSpectrumName(const QString &name)
{
    ensureControls();
    nameLabel->setText(name);
}

QString colorWidget::currentRecordName() const
{
    // Asked of the host on each call and not kept, so the answer follows the current item. It
    // needs no controls and therefore does not create them.
    return host.currentRecordName();
}
