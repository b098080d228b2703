// Texts of the window shown whole in every language: the drop-down boxes of the device panel and
// the window show each of their choices whole, on the simulated scene as shipped
// (resources/sim/default.json, its device list as the scan finds it), on the smaller and a wide
// screen of little height (the widest choice fits the room the style leaves its text beside the
// drop-down arrow, in the box's own font); and every unit sign the window writes (℃, µ, ², ⁻¹)
// is drawn in the font of the widget that shows it.
#include "ChildWidget.h"
#include "GlyphOutlines.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "app/Translation.h"
#include "app/WorkbenchCodes.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTableWidget>
#include <QTextLayout>
#include <QComboBox>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTranslator>

#include <algorithm>

#include "MainWindowProbe.h"
#include "ui/plots/QcpInclude.h"

namespace {

class WholeTextsWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        store->setLaser(LaserInterfaceManual);
        store->setRunningMode(RUNNING_MODE_RAMAN);
    }
};

void settleTexts()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The width the box's label is drawn in: the edit field the style keeps beside the arrow and
// inside the frame, less the pixel the label starts inside it, less an icon where one is shown.
int comboLabelRoom(const QComboBox *box, bool icon)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.iconSize = box->iconSize();
    option.subControls = QStyle::SC_All;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    return field.width() - 1 - (icon ? box->iconSize().width() + 4 : 0);
}

// The boxes of `root` shown now with a choice not drawn whole: a plain box's wider than the room
// beside the arrow, a device's name wider than it at any width of its box, another box of names'
// where the box has the width it asks for (held narrower, the name is shortened with the whole of
// it in the tip); a wrapping box's choice in lines wider than that room, or in more lines than
// the box is tall for. "name: "text" needs N, has M (box W×H)".
QStringList cutComboChoices(QWidget *root)
{
    QStringList cut;
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        // An editable box shows its choice in a line edit.
        if (!box->isVisible() || box->isEditable())
            continue;
        auto *wrapping = qobject_cast<WrappingComboBox *>(box);
        const bool inLines = wrapping && !wrapping->choicesKeptWhole();
        const QFontMetrics metrics(box->font());
        const QString name = box->objectName().isEmpty() ? QString::fromLatin1(box->parent()->metaObject()->className())
                                                         : box->objectName();
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            const int room = comboLabelRoom(box, !box->itemIcon(i).isNull());
            int needed = 0;
            const QStringList lines = inLines ? wrapping->linesFor(text, box->width()) : QStringList{text};
            for (const QString &line : lines)
                needed = std::max(needed, metrics.horizontalAdvance(line.trimmed()));
            // The choice shown now: the box as tall as its lines need.
            const bool shortOfHeight = inLines && i == box->currentIndex()
                                       && box->height() < wrapping->heightForWidth(box->width());
            // The devices' names on one line and whole: a model and serial number broken in two
            // read as two, and one shortened in its middle hides the serial that tells two alike apart.
            const bool deviceName = name == QLatin1String("deviceCombo") || name == QLatin1String("laserDeviceCombo");
            const bool brokenName = deviceName && lines.size() > 1;
            // Another name its side cannot give the room it asks for is shortened, the whole name
            // in the box's tip.
            const bool shortenedName = wrapping && !inLines && !deviceName && needed > room
                                       && box->width() < box->sizeHint().width()
                                       && (i != box->currentIndex() || box->toolTip() == text);
            if ((needed > room && !shortenedName) || shortOfHeight || brokenName)
                cut << QString("%1: \"%2\" needs %3, has %4 (box %5x%6, least %8, %7 lines)")
                           .arg(name, text)
                           .arg(needed)
                           .arg(room)
                           .arg(box->width())
                           .arg(box->height())
                           .arg(lines.size())
                           .arg(box->minimumSizeHint().width());
        }
    }
    return cut;
}

// The dark pixels of `text` drawn black on white in `font`.
int inkOf(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 4 + metrics.ascent()), text);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// The unit signs the window writes: degrees Celsius, micro (the sign and the Greek letter), squared,
// and the superscript minus and one of reciprocal centimetres.
const QString UnitSigns = QString::fromUtf8("℃µμ²⁻¹");

// For each text holding a unit sign: each sign has an outline in the font and adds ink where it
// stands (the text drawn with a blank in its place has less). "where: text 'sign' in family".
QStringList blankSigns(const QString &where, const QString &text, const QFont &font, QSet<QChar> *seen)
{
    QStringList blank;
    for (const QChar c : text) {
        if (!UnitSigns.contains(c))
            continue;
        seen->insert(c);
        QString without = text;
        without.replace(c, QLatin1Char(' '));
        if (!TestSupport::everyGlyphHasAnOutline(QString(c), font) || inkOf(text, font) <= inkOf(without, font))
            blank << QString("%1: \"%2\" '%3' in %4").arg(where, text, QString(c), font.family());
    }
    return blank;
}

// Every text of the window's widgets with a unit sign, in the font each is drawn in.
QStringList blankSignsOfWindow(QWidget *window, QSet<QChar> *seen)
{
    QStringList blank;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        if (auto *label = qobject_cast<QLabel *>(widget))
            blank << blankSigns(name, label->text(), label->font(), seen);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            blank << blankSigns(name, button->text(), button->font(), seen);
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            blank << blankSigns(name, group->title(), group->font(), seen);
        else if (auto *box = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                blank << blankSigns(name, box->itemText(i), box->font(), seen);
        else if (auto *table = qobject_cast<QTableWidget *>(widget))
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem *item = table->horizontalHeaderItem(c))
                    blank << blankSigns(name, item->text(), table->horizontalHeader()->font(), seen);
    }
    for (QCustomPlot *plot : window->findChildren<QCustomPlot *>())
        for (QCPAxis *axis : {plot->xAxis, plot->yAxis})
            if (axis)
                blank << blankSigns(QStringLiteral("plot axis"), axis->label(), axis->labelFont(), seen);
    return blank;
}

const QSize TextScreens[] = {{1366, 768}, {1600, 900}};
constexpr int TextsDesktopHeight = 100;

} // namespace

TEST_F(WholeTextsWindowTest, EveryChoiceOfTheDevicePanelAndTheWindowIsShownWhole)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        open();
        DevicePanel *panel = panelsOf(window).devicePanel;
        auto *devices = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
        ASSERT_NE(devices, nullptr);
        ASSERT_TRUE(waitFor([&] { return devices->count() >= 2; })) << language;
        for (const QSize &screen : TextScreens) {
            const std::string where = "language " + std::to_string(language) + " on " + std::to_string(screen.width()) +
                                      "x" + std::to_string(screen.height());
            window->showNormal();
            window->resize(screen.width(), screen.height() - TextsDesktopHeight);
            panelsOf(window).leftTabWidget->setCurrentWidget(panel);
            settleTexts();
            // The device list as the scan found it, the stand-in for a device without hardware included.
            QStringList listed;
            for (int i = 0; i < devices->count(); ++i)
                listed << devices->itemText(i);
            EXPECT_GE(listed.size(), 2) << where << ": " << listed.join(", ").toStdString();
            // Each group of the panel in view in turn, the boxes of a page taller than its side too.
            QStringList cut;
            for (QComboBox *box : panel->findChildren<QComboBox *>()) {
                if (box->isHidden() || box->parentWidget()->isHidden())
                    continue;
                if (auto *area = panel->findChild<QScrollArea *>())
                    area->ensureWidgetVisible(box);
                settleTexts();
            }
            cut << cutComboChoices(panel) << cutComboChoices(window);
            cut.removeDuplicates();
            EXPECT_EQ(cut, QStringList()) << where << "\n" << cut.join("\n").toStdString();
        }
        MainWindow::resetInstance();
        window = nullptr;
        QCoreApplication::removeTranslator(&translator);
    }
}

// In each language every unit sign a widget of the window shows is drawn in its font, in the
// modes that show the radiometric and the Raman pages; the radiometric unit the calibration puts
// on the plot's axis too.
TEST_F(WholeTextsWindowTest, EveryUnitSignIsDrawnInEveryLanguage)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        QSet<QChar> seen;
        QStringList blank;
        for (int mode : {RUNNING_MODE_RADIOMETRY, RUNNING_MODE_RAMAN}) {
            store->setRunningMode(mode);
            open();
            window->show();
            settleTexts();
            blank << blankSignsOfWindow(window, &seen);
            QCustomPlot *plot = window->visualizePanel()->findChild<QCustomPlot *>();
            ASSERT_NE(plot, nullptr);
            blank << blankSigns(QStringLiteral("radiometric axis"), QString::fromUtf8("W/m²-sr-nm"), plot->yAxis->labelFont(), &seen);
            MainWindow::resetInstance();
            window = nullptr;
        }
        blank.removeDuplicates();
        EXPECT_EQ(blank, QStringList()) << "language " << language << "\n" << blank.join("\n").toStdString();
        // The signs were met: the source power's micro and the radiometric unit's square (the
        // temperatures' ℃ stands in the Chinese texts; English writes °C).
        for (const char *sign : {"μ", "²"})
            EXPECT_TRUE(seen.contains(QString::fromUtf8(sign)[0])) << "language " << language << " " << sign;
        QCoreApplication::removeTranslator(&translator);
    }
}
