// The window on the screens it is used on: in every running mode (and with the pages a stage or a
// command adds) it fits a 1366x768 and a 1600x1000 screen, with the plot's axes, its unit switch,
// the peak table's buttons and the status bar whole in view, and the plot taking the height the
// side pages leave.
#include "UntriggeredCommands.h"
#include "MainWindowFixture.h"

#include "ui/tables/PeakTableWidget.h"
#include "records/PeakRecord.h"
#include "library/DbManager.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "app/Translation.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/plots/GraphicItemColorDialog.h"
#include "ui/colour/colorWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/library/ModifyBaseDialog.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/widgets/WrappingComboBox.h"
#include "ui/widgets/WrappingGroupBox.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "ui/widgets/WrappingPushButton.h"

#include "ui/plots/QcpInclude.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QAbstractItemModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include "calibration/nonlinear/NonlinearCalibration.h"
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QImage>
#include <QTabBar>
#include <QToolButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTranslator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include "MainWindowProbe.h"
#include "ui/widgets/SidePagesSplitter.h"

namespace {
// What a desktop keeps of a screen's height for itself: a title bar and a panel.
constexpr int DesktopHeight = 100;

const QSize FitScreens[] = {{1366, 768}, {1600, 1000}};
// The screens the side tables are checked on: the smallest, a wide one of little height (fewer
// rows in view, a scroll bar sooner) and the larger.
const QSize TableScreens[] = {{1366, 768}, {1600, 900}, {1600, 1000}};

// The tabs of a bar drawn in part: cut by the bar's edge or under its scroll buttons ("Pe",
// "ords"). A tab the bar leaves out there must leave its part of the bar as blank as the bar's
// background; a tab drawn must hold its title.
QStringList tabsNotWhole(QTabBar *bar)
{
    QStringList cut;
    if (!bar->isVisible())
        return cut;
    const QImage image = bar->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    int shownRight = bar->width();
    for (auto *button : bar->findChildren<QToolButton *>())
        if (button->isVisible())
            shownRight = std::min(shownRight, button->x());
    const QFontMetrics metrics(bar->font());
    // Text is drawn much darker than the bar's window colour (a tab's frame is only a little darker).
    const int background = qGray(bar->palette().color(QPalette::Window).rgb());
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        const QRect shown = tab & QRect(0, 0, shownRight, bar->height());
        if (shown.isEmpty())
            continue;
        if (shown == tab) {
            if (tab.width() < metrics.horizontalAdvance(bar->tabText(i)))
                cut << QString("\"%1\" %2 wide for its title").arg(bar->tabText(i)).arg(tab.width());
            continue;
        }
        // In part behind the edge or the buttons: nothing of it drawn.
        int drawn = 0;
        for (int y = shown.top() + 3; y <= shown.bottom() - 3; ++y)
            for (int x = shown.left() + 1; x < shown.right(); ++x)
                if (qGray(image.pixel(int(x * ratio), int(y * ratio))) < background - 120)
                    ++drawn;
        if (drawn > 0)
            cut << QString("\"%1\" at %2..%3 drawn in part in a bar shown to %4").arg(bar->tabText(i)).arg(tab.left()).arg(tab.right()).arg(shownRight);
    }
    return cut;
}
const int FitModes[] = {0, 1, 11, 21, 31, 41, 51, 61};

// The part of `area` (in the widget's coordinates) that its window shows: cut by every parent on
// the way up (a scroll area's viewport, a tab page, the window's edge), in window coordinates.
QRect shownPart(QWidget *widget, const QRect &area)
{
    QWidget *window = widget->window();
    QRect shown(widget->mapTo(window, area.topLeft()), area.size());
    for (QWidget *w = widget; w != window; w = w->parentWidget())
        shown &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    return shown & window->rect();
}

::testing::AssertionResult shownWhole(const char *what, QWidget *widget, QRect area = QRect())
{
    if (!widget)
        return ::testing::AssertionFailure() << what << " missing";
    if (!widget->isVisible())
        return ::testing::AssertionFailure() << what << " not shown";
    if (area.isNull())
        area = widget->rect();
    const QRect whole(widget->mapTo(widget->window(), area.topLeft()), area.size());
    const QRect shown = shownPart(widget, area);
    if (area.isEmpty() || shown != whole)
        return ::testing::AssertionFailure() << what << " at " << whole.x() << "," << whole.y() << " " << whole.width()
                                             << "x" << whole.height() << " shows " << shown.width() << "x"
                                             << shown.height();
    return ::testing::AssertionSuccess();
}

std::string sizeText(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Scrolls the page holding the widget until the widget is in view.
void scrollTo(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(widget, 0, 0);
            return;
        }
    }
}

void settleLayout()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows the window as a desktop of `screen` would give it the whole of its work area, and checks
// what the operator must see in it.
void expectFits(MainWindow *w, const QSize &screen, const std::string &where)
{
    const QSize workArea(screen.width(), screen.height() - DesktopHeight);
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), workArea.width()) << where;
    EXPECT_LE(least.height(), workArea.height()) << where;

    w->showNormal();
    w->resize(workArea);
    settleLayout();
    ASSERT_EQ(sizeText(w->size()), sizeText(workArea)) << where << ": the window would not shrink to the screen";

    auto *plotPage = qobject_cast<VisualizePanel *>(panelsOf(w).plotTabWidget->currentWidget());
    ASSERT_NE(plotPage, nullptr) << where;
    auto *plot = plotPage->findChild<QCustomPlot *>();
    ASSERT_NE(plot, nullptr) << where;
    plot->replot();
    // The axes with their tick labels and titles, and the plot growing with the window.
    EXPECT_TRUE(shownWhole("axis rect", plot, plot->axisRect()->outerRect())) << where;
    EXPECT_GE(plot->axisRect()->rect().height(), workArea.height() / 2) << where;
    int units = 0;
    for (const char *name : {"pixelButton", "wavelengthButton", "wavenumberButton", "ramanShiftButton"}) {
        auto *button = childNamed<QRadioButton>(*plotPage, name);
        if (button && !button->isHidden()) {
            EXPECT_TRUE(shownWhole(name, button)) << where;
            ++units;
        }
    }
    EXPECT_GE(units, 3) << where;

    // The peak table's buttons: in view on the larger screen; on the smaller one, with the
    // dynamic-peak fields shown, the page may have to be scrolled to them.
    panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
    settleLayout();
    for (const char *name : {"exportButton", "deleteButton", "recalcButton"}) {
        auto *button = childNamed<QPushButton>(*panelsOf(w).peakTableWidget, name);
        if (screen.height() < 1000)
            scrollTo(button);
        EXPECT_TRUE(shownWhole(name, button)) << where;
    }
    EXPECT_TRUE(shownWhole("status bar", w->statusBar())) << where;
}

class WindowFitsScreenTest : public MainWindowTest
{
};
}

TEST_F(WindowFitsScreenTest, EveryStartModeFitsTheScreen)
{
    for (int mode : FitModes) {
        store->setRunningMode(mode);
        MainWindow *w = open();
        for (const QSize &screen : FitScreens)
            expectFits(w, screen, "mode " + std::to_string(mode) + " on " + sizeText(screen));
        MainWindow::resetInstance();
    }
}

TEST_F(WindowFitsScreenTest, EveryModeChosenFromTheMenuFitsTheScreen)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    for (int mode : FitModes) {
        ASSERT_TRUE(triggerRunningModeAction(w, mode));
        settleLayout();
        expectFits(w, FitScreens[0], "switched to mode " + std::to_string(mode));
    }
}

TEST_F(WindowFitsScreenTest, TheConcentrationModeWithTheOneAxisStageFitsTheScreen)
{
    // The slope measurement's pages: the stage panel on the left, the tab "浓度" on the right.
    store->setRunningMode(51);
    store->setMotorAxisType(MOTOR_AXIS_SINGLE);
    MainWindow *w = open();
    ASSERT_GE(panelsOf(w).leftTabWidget->indexOf(panelsOf(w).microscopeWidget), 0);
    ASSERT_GE(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).slopeGraphWidget), 0);
    panelsOf(w).leftTabWidget->setCurrentWidget(panelsOf(w).microscopeWidget);
    panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).slopeGraphWidget);
    settleLayout();
    for (const QSize &screen : FitScreens)
        expectFits(w, screen, "mode 51 with the one-axis stage on " + sizeText(screen));
}


TEST_F(WindowFitsScreenTest, TheNonlinearCalibrationPageFitsTheScreen)
{
    // A window never gives back width: a page wider than the screen, shown once, leaves the
    // window wider for every page after it.
    store->setRunningMode(0);
    MainWindow *w = open();
    w->action("intensityCalibrationAct")->setEnabled(true);
    w->action("intensityCalibrationAct")->trigger();
    ASSERT_EQ(panelsOf(w).plotTabWidget->currentWidget(), MainWindowProbe(w).nonlinearCalibrationDataManager());
    settleLayout();
    for (const QSize &screen : FitScreens)
        EXPECT_LE(w->minimumSizeHint().width(), screen.width()) << sizeText(screen);
}

namespace {
// The scroll areas of a page whose horizontal bar is shown: a control behind it is out of view.
QStringList horizontallyScrolled(QWidget *page)
{
    QStringList scrolled;
    QList<QScrollArea *> areas = page->findChildren<QScrollArea *>();
    if (auto *self = qobject_cast<QScrollArea *>(page))
        areas.prepend(self);
    for (QScrollArea *area : areas)
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            scrolled << QString("%1 of %2: %3 wide in %4")
                            .arg(area->objectName(), page->metaObject()->className())
                            .arg(area->widget() ? area->widget()->width() : 0)
                            .arg(area->viewport()->width());
    return scrolled;
}
}

// In each language the side pages hold their controls whole: no page of the device, colour or
// peak table scrolls sideways on the larger screen, and on the smaller one the plot keeps at
// least half of the window's width (the sides scroll there).
TEST_F(WindowFitsScreenTest, EveryLanguageFitsBothScreens)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (int mode : {0, 1, 11}) {
            store->setRunningMode(mode);
            MainWindow *w = open();
            for (const QSize &screen : FitScreens) {
                const std::string where = "language " + std::to_string(language) + ", mode " + std::to_string(mode) +
                                          " on " + sizeText(screen);
                expectFits(w, screen, where);
                const struct { QTabWidget *tabs; QWidget *page; } pages[] = {
                    {panelsOf(w).leftTabWidget, panelsOf(w).devicePanel},
                    {panelsOf(w).rightTabWidget, panelsOf(w).colorPanel},
                    {panelsOf(w).rightTabWidget, panelsOf(w).peakTableWidget},
                };
                for (const auto &p : pages) {
                    if (p.tabs->indexOf(p.page) < 0)
                        continue;
                    p.tabs->setCurrentWidget(p.page);
                    settleLayout();
                    if (screen.width() >= 1600) {
                        EXPECT_EQ(horizontallyScrolled(p.page), QStringList()) << where;
                    }
                }
                panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
                panelsOf(w).leftTabWidget->setCurrentWidget(panelsOf(w).devicePanel);
                settleLayout();
                // Half of the window on the smaller screen; on a wider one at least as much as there.
                const int plotLeast = std::min((w->width() + 1) / 2, 683);
                EXPECT_GE(panelsOf(w).plotTabWidget->width(), plotLeast) << where << ": the plot is " << panelsOf(w).plotTabWidget->width()
                                                                << " of " << w->width();
            }
            MainWindow::resetInstance();
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

namespace {
QString plainText(QString text)
{
    // A mnemonic's "&" is not drawn ("&&" draws one).
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

int textWidth(const QFontMetrics &metrics, const QString &text)
{
    // Spaces at a line's end draw nothing.
    int widest = 0;
    for (QString line : plainText(text).split('\n')) {
        while (line.endsWith(' '))
            line.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

QString nameOf(QWidget *w)
{
    return QString("%1 \"%2\"").arg(w->metaObject()->className(),
                                    w->objectName().isEmpty() ? QString() : w->objectName());
}

// The column titles of the page's tables that do not fit their columns: the style draws a title
// inside the header's margin on each side (and the sort mark's room when the column shows one).
QStringList cutHeaders(QWidget *page)
{
    QStringList cut;
    for (QHeaderView *header : page->findChildren<QHeaderView *>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            QString text = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            int room = header->sectionSize(section) - 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                room -= header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
            // A title in lines: each of them within the column, all of them within the header.
            if (auto *wrapping = qobject_cast<WrappingHeaderView *>(header)) {
                const QStringList lines = wrapping->titleLines(section);
                if (lines.join(QString()) != plainText(text))
                    cut << QString("column title \"%1\" drawn as \"%2\"").arg(text, lines.join("|"));
                if (header->height() < int(lines.size()) * metrics.height())
                    cut << QString("column title \"%1\" in %2 lines, header %3 high").arg(text).arg(lines.size())
                               .arg(header->height());
                text = lines.join('\n');
            }
            const int need = textWidth(metrics, text);
            if (need > room)
                cut << QString("column title \"%1\" of %2 %3 < %4")
                           .arg(text, nameOf(header->parentWidget()))
                           .arg(room)
                           .arg(need);
        }
    }
    return cut;
}

// The controls of a page (or dialog) whose shown text does not fit them: a button, check box,
// radio button or label narrower than its text, a tab narrower than its title.
QStringList cutControls(QWidget *page)
{
    QStringList cut;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        const QFontMetrics metrics(w->font());
        const QStyle *style = w->style();
        QString text;
        int room = 0;
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            text = box->text();
            room = w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                   - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            text = radio->text();
            room = w->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w)
                   - style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        } else if (auto *wrapping = qobject_cast<WrappingPushButton *>(w)) {
            // Its lines, each as wide as the font measures it, within its room, and all of them
            // in its height.
            const QStringList lines = wrapping->linesFor(w->width());
            if (lines.join(QString()) != plainText(wrapping->text()))
                cut << QString("%1 \"%2\" drawn as \"%3\"").arg(nameOf(w), wrapping->text(), lines.join("|"));
            if (w->height() < wrapping->heightForWidth(w->width()))
                cut << QString("%1 \"%2\" %3 high < %4").arg(nameOf(w), wrapping->text()).arg(w->height())
                           .arg(wrapping->heightForWidth(w->width()));
            text = lines.join('\n');
            room = wrapping->textRoom(w->width());
        } else if (auto *group = qobject_cast<WrappingGroupBox *>(w)) {
            const QStringList lines = group->titleLines(w->width());
            if (lines.join(QString()) != plainText(group->title()))
                cut << QString("%1 \"%2\" drawn as \"%3\"").arg(nameOf(w), group->title(), lines.join("|"));
            text = lines.join('\n');
            room = group->titleRoom(w->width());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
            room = w->width() - 4 - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || !label->pixmap(Qt::ReturnByValue).isNull() || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin() - label->indent() + 1;
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabRect(i).width() > 0 && bar->tabRect(i).width() < textWidth(metrics, bar->tabText(i)))
                    cut << QString("tab \"%1\" %2 < %3").arg(bar->tabText(i)).arg(bar->tabRect(i).width())
                               .arg(textWidth(metrics, bar->tabText(i)));
            continue;
        } else {
            continue;
        }
        if (plainText(text).trimmed().isEmpty())
            continue;
        const int need = textWidth(metrics, text);
        if (need > room)
            cut << QString("%1 \"%2\" %3 < %4").arg(nameOf(w), plainText(text)).arg(room).arg(need);
    }
    cut << cutHeaders(page);
    return cut;
}

// The room a box's field gives its shown choice at the box's size now: the style starts the choice
// a pixel inside its edit field, after the choice's icon, and clips it at the field's edge.
QRect choiceRoom(QComboBox *box, int index)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    field.setLeft(field.left() + 1);
    if (!box->itemIcon(index).isNull())
        field.setLeft(field.left() + box->iconSize().width() + 4);
    return field;
}

// The drop-down boxes of a page whose choices do not fit them: each choice, as the operator may
// pick any, on one line within the box's field, or (a wrapping box) in lines each within it, as
// many as the field's height holds when that choice is shown. An editable box shows its choice in
// a line edit that scrolls.
QStringList cutChoicesNow(QWidget *page)
{
    QStringList cut;
    for (QComboBox *box : page->findChildren<QComboBox *>()) {
        if (!box->isVisible() || box->width() <= 1 || box->isEditable() || box->count() == 0)
            continue;
        const QFontMetrics metrics(box->font());
        auto *wrapping = qobject_cast<WrappingComboBox *>(box);
        const int shown = box->currentIndex();
        const int shownLines = wrapping ? int(wrapping->linesFor(box->width()).size()) : 1;
        // A choice measured against the box as it is laid out with that choice shown.
        const auto measure = [&](int i, QStringList &out) {
            const QString text = box->itemText(i);
            const QRect room = choiceRoom(box, i);
            QStringList lines{text};
            if (wrapping) {
                lines = wrapping->linesFor(text, box->width());
                if (lines.join(QString()) != text)
                    out << QString("%1 choice \"%2\" drawn as \"%3\"").arg(nameOf(box), text, lines.join("|"));
            }
            int need = 0;
            for (QString line : lines) {
                while (line.endsWith(' '))
                    line.chop(1);
                need = std::max(need, metrics.horizontalAdvance(line));
            }
            // A box of names held narrower than it asks for shortens a name, the whole of it in
            // its tip.
            const bool shortenedName = wrapping && wrapping->choicesKeptWhole() && box->width() < box->sizeHint().width()
                                       && (i != shown || box->toolTip() == text);
            if (need > room.width() && !shortenedName)
                out << QString("%1 choice \"%2\" %3 < %4").arg(nameOf(box), text).arg(room.width()).arg(need);
            return lines;
        };
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).trimmed().isEmpty())
                continue;
            QStringList found;
            QStringList lines = measure(i, found);
            if (i != shown && int(lines.size()) > shownLines) {
                // A choice in more lines than the one shown: the box as the page lays it out with
                // that choice shown (its signals held, the page's other controls left as they are).
                const QSignalBlocker quiet(box);
                box->setCurrentIndex(i);
                box->updateGeometry();
                settleLayout();
                found.clear();
                lines = measure(i, found);
            }
            const int high = choiceRoom(box, i).height();
            const int tall = metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing();
            if (tall > high)
                found << QString("%1 choice \"%2\" in %3 lines %4 high < %5 (%6 wide)")
                             .arg(nameOf(box), box->itemText(i)).arg(lines.size()).arg(high).arg(tall).arg(box->width());
            if (box->currentIndex() != shown) {
                const QSignalBlocker quiet(box);
                box->setCurrentIndex(shown);
                box->updateGeometry();
                settleLayout();
            }
            cut << found;
        }
    }
    return cut;
}


// The tables of a page that scroll sideways inside themselves: a column behind the scroll range is
// out of view until the operator scrolls to it. A table whose columns the operator sizes by
// dragging their edges (the library's list) keeps the widths given to it, and is left out.
QStringList tablesScrolledSideways(QWidget *page)
{
    QStringList scrolled;
    for (QTableView *table : page->findChildren<QTableView *>()) {
        if (!table->isVisible())
            continue;
        int columns = 0;
        QStringList widths;
        for (int c = 0; c < table->horizontalHeader()->count(); ++c)
            if (!table->isColumnHidden(c)) {
                columns += table->columnWidth(c);
                widths << QString::number(table->columnWidth(c));
            }
        const QScrollBar *bar = table->horizontalScrollBar();
        if (bar->isVisible() || bar->maximum() > 0 || columns > table->viewport()->width()) {
            QStringList first;
            for (int c = 0; c < table->model()->columnCount() && table->model()->rowCount() > 0; ++c)
                first << table->model()->index(0, c).data().toString();
            scrolled << QString("%1: columns %2 wide (%5) in %3, scroll range %4, first row \"%6\"")
                            .arg(nameOf(table)).arg(columns).arg(table->viewport()->width()).arg(bar->maximum())
                            .arg(widths.join(' '), first.join("\" \"").replace('\n', '|'));
        }
    }
    return scrolled;
}

// The controls of a page that stick out sideways from a parent (a group, a splitter's pane, the
// page itself): their right part is not drawn. Heights are left out: a page scrolls down to them.
QStringList clippedSideways(QWidget *page)
{
    QStringList clipped;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 1 || w->isWindow())
            continue;
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) && !qobject_cast<QLineEdit *>(w)
            && !qobject_cast<QAbstractSpinBox *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        // A box's own field is the box's to place.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        const int left = w->mapTo(page, QPoint(0, 0)).x();
        const int right = left + w->width();
        for (QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
            // Inside a scroll area the contents move under its viewport: the area's bar is checked apart.
            if (qobject_cast<QAbstractScrollArea *>(up) || qobject_cast<QAbstractScrollArea *>(up->parentWidget()))
                break;
            const int upLeft = up->mapTo(page, QPoint(0, 0)).x();
            if (left < upLeft || right > upLeft + up->width()) {
                clipped << QString("%1 %2..%3 outside %4 %5..%6")
                               .arg(nameOf(w)).arg(left).arg(right)
                               .arg(nameOf(up)).arg(upLeft).arg(upLeft + up->width());
                break;
            }
            if (up == page)
                break;
        }
    }
    return clipped;
}

// The fields and buttons of a page squeezed below the height they need to show their text: a
// page too tall for its side must scroll instead.
QStringList squeezed(QWidget *page)
{
    QStringList out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        if (!qobject_cast<QPushButton *>(w) && !qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w)
            && !qobject_cast<QComboBox *>(w))
            continue;
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        // An explicit least or greatest height is the one the page was drawn for.
        const int least = std::min(w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height(),
                                   w->maximumHeight());
        if (w->height() < least)
            out << QString("%1 %2 high < %3").arg(nameOf(w)).arg(w->height()).arg(least);
    }
    return out;
}

// A check of the page at rest: the devices the window's scan finds fill the device page while the
// pages are looked at (the spectrometers found, their shutters), and a page caught between that
// change and its next layout pass is looked at again once the pass has run. What stays wrong
// after it is what the operator sees.
QStringList atRest(QWidget *page, QStringList (*check)(QWidget *))
{
    QStringList found = check(page);
    if (!found.isEmpty()) {
        settleLayout();
        settleLayout();
        found = check(page);
    }
    return found;
}

// Every page of both side tab bars shown in turn: its controls whole, no sideways scrolling.
void expectPagesWhole(MainWindow *w, const std::string &where)
{
    for (QTabWidget *tabs : {panelsOf(w).leftTabWidget, panelsOf(w).rightTabWidget}) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settleLayout();
            QWidget *page = tabs->widget(i);
            const std::string title = tabs->tabText(i).toStdString();
            EXPECT_EQ(atRest(page, &cutControls), QStringList()) << where << ", page " << title;
            EXPECT_EQ(atRest(page, &cutChoicesNow), QStringList()) << where << ", page " << title;
            EXPECT_EQ(atRest(page, &tablesScrolledSideways), QStringList()) << where << ", page " << title;
            // A control behind a sideways scroll bar is out of view until the operator scrolls to
            // it: the pages reflow into the width their side gets instead.
            EXPECT_EQ(atRest(page, &horizontallyScrolled), QStringList()) << where << ", page " << title;
            EXPECT_EQ(atRest(page, &clippedSideways), QStringList()) << where << ", page " << title;
            EXPECT_EQ(atRest(page, &squeezed), QStringList()) << where << ", page " << title;
        }
        EXPECT_EQ(cutControls(tabs->tabBar()), QStringList()) << where;
    }
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        EXPECT_EQ(cutControls(bar), QStringList()) << where << ", tool bar " << bar->objectName().toStdString();
}

// The dialogs the window keeps for its menus, each shown in turn on the screen's work area: no
// larger than it, their texts whole.
void expectDialogsWhole(const QSize &workArea, const std::string &where)
{
    // Showing one dialog runs the event loop, which may delete others: each is held by a guard.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialogs << dialog;
    for (const QPointer<QDialog> &dialog : dialogs) {
        if (!dialog || dialog->isVisible())
            continue;
        const std::string name = dialog->metaObject()->className();
        dialog->show();
        settleLayout();
        if (!dialog)
            continue;
        EXPECT_LE(dialog->width(), workArea.width()) << where << ", dialog " << name;
        EXPECT_LE(dialog->height(), workArea.height()) << where << ", dialog " << name;
        EXPECT_EQ(cutControls(dialog), QStringList()) << where << ", dialog " << name;
        dialog->hide();
    }
}
} // namespace

// In each language, on both screens, every side page the modes and the stages bring holds its
// texts and its tables' column titles whole, and none of them scrolls sideways.
TEST_F(WindowFitsScreenTest, EverySidePageIsWholeInEveryLanguage)
{
    struct Setup { int mode; int stage; };
    const Setup setups[] = {{1, MOTOR_AXIS_MICROSCOPE}, {11, 0}, {31, 0}, {51, MOTOR_AXIS_SINGLE}};
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (const Setup &s : setups) {
            store->setRunningMode(s.mode);
            store->setMotorAxisType(s.stage);
            MainWindow *w = open();
            for (const QSize &screen : FitScreens) {
                const std::string where = "language " + std::to_string(language) + ", mode " + std::to_string(s.mode) +
                                          " on " + sizeText(screen);
                const QSize workArea(screen.width(), screen.height() - DesktopHeight);
                w->showNormal();
                w->resize(workArea);
                settleLayout();
                expectPagesWhole(w, where);
                expectDialogsWhole(workArea, where);
            }
            MainWindow::resetInstance();
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

// The concentration table's four columns share the side's width, their titles in lines where the
// side is narrow, instead of scrolling inside the table: in Chinese on both screens; in English,
// whose titles' widest words need more than the side, the table scrolls as little as they allow.
TEST_F(WindowFitsScreenTest, TheConcentrationTablesColumnsFitItsWidth)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        store->setRunningMode(51);
        store->setMotorAxisType(MOTOR_AXIS_SINGLE);
        MainWindow *w = open();
        panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).slopeGraphWidget);
        auto *table = childNamed<QTableWidget>(*panelsOf(w).slopeGraphWidget, "resultTable");
        ASSERT_NE(table, nullptr);
        for (const QSize &screen : FitScreens) {
            w->showNormal();
            w->resize(screen.width(), screen.height() - DesktopHeight);
            settleLayout();
            const std::string where = "language " + std::to_string(language) + " on " + sizeText(screen);
            ASSERT_TRUE(table->isVisible()) << where;
            auto *header = qobject_cast<WrappingHeaderView *>(table->horizontalHeader());
            ASSERT_NE(header, nullptr) << where;
            int columns = 0, least = 0;
            for (int c = 0; c < header->count(); ++c)
                columns += header->sectionSize(c);
            for (int size : header->fittedSizes(0))
                least += size;
            if (least <= table->viewport()->width())
                EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << where << ": the table is "
                                                                       << table->viewport()->width() << " wide";
            else
                // The English titles' widest words need more than the side: the table scrolls as
                // little as they allow.
                EXPECT_EQ(columns, least) << where;
            if (language != 3) {
                EXPECT_LE(least, table->viewport()->width()) << where;
            }
            EXPECT_EQ(cutHeaders(table), QStringList()) << where;
        }
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}


namespace {
// File dialogs go through the prompter, which answers them without a window: nothing more to skip.
const auto &DialogWalkSkips = UntriggeredCommands;

bool skippedByDialogWalk(const QString &name)
{
    for (const auto &skip : DialogWalkSkips)
        if (name == QLatin1String(skip.name))
            return true;
    return false;
}

// The dialogs that lack a way out of their own or a title of their own, one line each.
QStringList &dialogsWithoutCloseOrTitle()
{
    static QStringList lines;
    return lines;
}

// The words of a button that closes the dialog (closes, cancels, or confirms and closes), in each
// interface language.
bool closesOrCancels(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove('&');
    text.remove(' ');
    static const QStringList words = {"Close", "Cancel", "OK", QString::fromUtf8("关闭"), QString::fromUtf8("取消"),
                                      QString::fromUtf8("關閉"), QString::fromUtf8("确定"), QString::fromUtf8("確定")};
    for (const QString &word : words)
        if (text.trimmed().compare(word, Qt::CaseInsensitive) == 0)
            return true;
    if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget()))
        return box->buttonRole(const_cast<QAbstractButton *>(button)) == QDialogButtonBox::RejectRole;
    return false;
}

// A dialog of the menus has a button that closes or cancels it, and a title other than the
// program's bare name (what the window manager shows where a dialog has none).
void recordCloseAndTitle(QWidget *dialog, const std::string &where)
{
    // A dialog that closed itself before it was looked at says nothing.
    if (!dialog->isVisible())
        return;
    bool closable = false;
    QStringList buttons;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(dialog) && button->isEnabled() && closesOrCancels(button))
            closable = true;
        buttons << button->text();
    }
    const QString title = dialog->windowTitle();
    const bool titled = !title.trimmed().isEmpty() && title != QLatin1String("TarvexPlus");
    if (closable && titled)
        return;
    const QString line = QString("%1 \"%2\":%3%4")
                             .arg(QString::fromLatin1(dialog->metaObject()->className()), title,
                                  closable ? "" : " no close or cancel", titled ? "" : " no title of its own") + " [" + buttons.join(",") + "]";
    QString located = QString::fromStdString(where).section(", ", 0, 0) + ", " + QString::fromStdString(where).section(", ", -1) + ": " + line;
    if (!dialogsWithoutCloseOrTitle().contains(located))
        dialogsWithoutCloseOrTitle() << located;
}

// What a dialog must be on a screen: no larger than its work area, its texts whole.
void expectDialogFits(QWidget *shown, const QSize &workArea, const std::string &where)
{
    // Laying out runs the event loop, in which a dialog may close and delete itself.
    const QPointer<QWidget> dialog(shown);
    const std::string name = where + ", " + shown->metaObject()->className() + " \"" +
                             shown->windowTitle().toStdString() + "\"";
    settleLayout();
    if (!dialog)
        return;
    EXPECT_LE(dialog->width(), workArea.width()) << name;
    EXPECT_LE(dialog->height(), workArea.height()) << name;
    EXPECT_EQ(cutControls(dialog), QStringList()) << name;
    recordCloseAndTitle(dialog, where);
}

// The prompter runs a command's dialog: shown and checked here, then cancelled.
class ShowingPrompter : public ScriptedPrompter
{
public:
    QSize workArea;
    std::string where;
    QStringList shown;
    int execDialog(QDialog *dialog) override
    {
        shown << QString::fromLatin1(dialog->metaObject()->className());
        const QPointer<QDialog> guard(dialog);
        dialog->show();
        expectDialogFits(dialog, workArea, where);
        if (!guard)
            return int(QDialog::Rejected);
        dialog->hide();
        return ScriptedPrompter::execDialog(dialog);
    }
};

// The windows shown now, each held by a guard: checking one runs the event loop, which may
// delete another.
QList<QPointer<QWidget>> shownTopLevels()
{
    QList<QPointer<QWidget>> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out << top;
    return out;
}

// Every command of the menu bar, through its submenus, with the menus' own entries made first.
void collectMenuActions(QMenu *menu, QList<QAction *> &out)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            collectMenuActions(action->menu(), out);
        else if (!out.contains(action))
            out << action;
    }
}

class DialogFitsScreenTest : public WindowFitsScreenTest
{
protected:
    void SetUp() override
    {
        WindowFitsScreenTest::SetUp();
        Prompter::setInstance(&showing);
        // An exit an earlier test asked for outside an event loop would end each dialog's own
        // loop at once; the application's loop, run once, takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    ShowingPrompter showing;
};
} // namespace

// In each language every dialog the menus open, run through the prompter, run in a loop of its own
// or shown beside the window, fits the smaller screen's work area (its buttons on the screen, a
// tall one scrolling inside) and shows its texts whole; the window itself is on the smaller and
// the larger screen in turn.
TEST_F(DialogFitsScreenTest, EveryDialogOfTheMenusFitsTheScreenInEveryLanguage)
{
    const QSize smallest(FitScreens[0].width(), FitScreens[0].height() - DesktopHeight);
    QStringList seen;
    // The prompts shown in Simplified Chinese, whose texts are the sources' own.
    int simplifiedFrom = 0, simplifiedTo = 0;
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        if (language == 1)
            simplifiedFrom = showing.prompts.size();
        store->setRunningMode(0);
        MainWindow *w = open();
        ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
        for (const QSize &screen : FitScreens) {
            w->showNormal();
            w->resize(screen.width(), screen.height() - DesktopHeight);
            settleLayout();
            QList<QAction *> actions;
            for (QAction *top : w->menuBar()->actions())
                if (top->menu())
                    collectMenuActions(top->menu(), actions);
            for (QAction *action : actions) {
                if (skippedByDialogWalk(action->objectName()) || !action->isEnabled())
                    continue;
                const std::string where = "language " + std::to_string(language) + ", window on " +
                                          sizeText(screen) + ", " + action->objectName().toStdString();
                showing.workArea = smallest;
                showing.where = where;
                QSet<QWidget *> before;
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        before.insert(top);
                // A dialog run in its own loop is checked and closed from inside that loop.
                QTimer closer;
                closer.setInterval(0);
                bool checking = false;
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    if (checking)
                        return;
                    checking = true;
                    for (const QPointer<QWidget> &top : shownTopLevels()) {
                        if (!top || !top->isModal() || before.contains(top))
                            continue;
                        seen << QString::fromLatin1(top->metaObject()->className());
                        const QPointer<QWidget> guard(top);
                        expectDialogFits(top, smallest, where);
                        if (!guard)
                            continue;
                        if (auto *dialog = qobject_cast<QDialog *>(top))
                            dialog->reject();
                        else
                            top->close();
                    }
                    checking = false;
                });
                closer.start();
                action->trigger();
                store->setShowNotice(0);
                settleLayout();
                closer.stop();
                for (const QPointer<QWidget> &top : shownTopLevels()) {
                    if (!top || before.contains(top) || top == w)
                        continue;
                    seen << QString::fromLatin1(top->metaObject()->className());
                    const QPointer<QWidget> guard(top);
                    expectDialogFits(top, smallest, where);
                    if (guard)
                        top->close();
                }
            }
        }
        // The record editor of the library page, built as the page's "修改" builds it.
        {
            ModifyBaseDialog editor(*w);
            editor.show();
            expectDialogFits(&editor, smallest, "language " + std::to_string(language) + ", record editor");
            seen << QString::fromLatin1(editor.metaObject()->className());
        }
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
        if (language == 1)
            simplifiedTo = showing.prompts.size();
    }
    seen << showing.shown;
    seen.removeDuplicates();
    // The walk reached the dialogs: a few that stand for the menus' kinds of window.
    for (const char *name : {"AboutDialog", "FilterDialog", "ExportDataFotmatDlg", "CalibrateDialog", "ModifyBaseDialog"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name << " not among " << seen.join(",").toStdString();
    // Every one of them closes or cancels by a button of its own and is titled by what it is.
    EXPECT_EQ(dialogsWithoutCloseOrTitle(), QStringList()) << dialogsWithoutCloseOrTitle().join("\n").toStdString();
    // Every question and notice the commands showed says in its title what it is about, not the
    // word of a button or the program's bare name.
    QStringList bareTitles;
    for (const ScriptedPrompter::Prompt &prompt : showing.prompts)
        if (QStringList{"information", "warning", "critical", "question"}.contains(prompt.kind)
            && QStringList{"", "OK", "TarvexPlus", QString::fromUtf8("确定"), QString::fromUtf8("確定")}.contains(prompt.title.trimmed()))
            bareTitles << prompt.kind + " \"" + prompt.title + "\": " + prompt.text;
    // Nor only the word of its kind ("问题", "警告", "错误", ...), but for the boxes operators know
    // by that title, listed with their texts beside the source scan of such boxes.
    QStringList keptTexts;
    QFile kept(TestSupport::sourceDir() + QStringLiteral("/tests/app/one-word-titles.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    QSet<QString> oneWords;
    for (const QString &line : QString::fromUtf8(kept.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() < 3)
            continue;
        oneWords.insert(fields[1]);
        // A text with arguments or lines after it is known by what stands before them.
        keptTexts << fields[2].section(QLatin1Char('%'), 0, 0).section(QStringLiteral("\\n"), 0, 0);
    }
    ASSERT_GT(keptTexts.size(), 100);
    // Texts the list names by the variable that carries them (the calibration files' removal).
    keptTexts << QString::fromUtf8("此设备未做拉曼校准，不需要移除") << QString::fromUtf8("此设备未做暗光谱校准，不需要移除");
    QStringList kindTitles;
    for (int i = simplifiedFrom; i < simplifiedTo && i < showing.prompts.size(); ++i) {
        const ScriptedPrompter::Prompt &prompt = showing.prompts[i];
        if (!QStringList{"information", "warning", "critical", "question"}.contains(prompt.kind)
            || !oneWords.contains(prompt.title.trimmed()))
            continue;
        bool known = false;
        for (const QString &text : keptTexts)
            known = known || (!text.isEmpty() && prompt.text.startsWith(text));
        if (!known)
            kindTitles << prompt.kind + " \"" + prompt.title + "\": " + prompt.text;
    }
    kindTitles.removeDuplicates();
    EXPECT_EQ(kindTitles, QStringList()) << kindTitles.join("\n").toStdString();
}


namespace {
// Ten peaks of a polystyrene Raman spectrum under a 785 nm laser, as the peak detection reports
// them: positions in shift and wavelength, counts of a 16-bit detector, widths and areas. With
// `rounds` above one, the peaks again at a few wavenumbers' offset each round: a list longer than
// the table shows (its rows scroll, the scroll bar taking its width from the columns).
QVector<PeakRecord> polystyrenePeaks(int rounds = 1)
{
    const double shifts[] = {620.9, 795.8, 1001.4, 1031.8, 1155.3, 1450.5, 1583.1, 1602.3, 2904.5, 3054.3};
    const double heights[] = {8123.4, 2210.7, 61234.5, 14321.9, 6890.2, 9012.8, 5123.6, 17654.3, 21098.7, 33456.1};
    QVector<PeakRecord> peaks;
    for (int k = 0; k < 10 * rounds; ++k) {
        const int i = k % 10;
        PeakRecord p;
        p.peakRamanShift = shifts[i] + 3.7 * (k / 10);
        p.peakWavenumber = 1e7 / 785.0 - p.peakRamanShift;
        p.peakWavelength = 1e7 / p.peakWavenumber;
        p.peakIndex = 100 + 180 * i;
        p.peakIntensity = heights[i];
        p.fwhm = 0.4123 + 0.05 * i;
        p.crossingWidth = 8.123 + i;
        p.indexWidth = 6 + i;
        p.area = heights[i] * 9.87;
        p.centre = p.peakRamanShift + 0.123;
        p.centroid = p.peakRamanShift - 0.456;
        peaks << p;
    }
    return peaks;
}

// The widths a wrapping header gives its columns at its width now, and their least widths.
std::string fittedText(QTableView *table)
{
    auto *header = qobject_cast<WrappingHeaderView *>(table->horizontalHeader());
    if (!header)
        return "(no wrapping header)";
    QStringList fitted, least, now;
    for (int size : header->fittedSizes(header->width()))
        fitted << QString::number(size);
    for (int size : header->fittedSizes(0))
        least << QString::number(size);
    for (int c = 0; c < header->count(); ++c)
        now << QString::number(header->sectionSize(c));
    return QString("%1 at %2 (least %3, now %4)").arg(fitted.join(' ')).arg(header->width()).arg(least.join(' '), now.join(' ')).toStdString();
}

// Whether a line that ends at `at` of a title breaks a Chinese word: one of the words the side
// tables' titles are made of, or a lone character cut from the characters beside it.
bool breaksAChineseWord(const QString &text, int at)
{
    static const char *const words[] = {"拉曼", "位移", "峰强", "半峰宽", "峰面积", "面积", "质心", "質心", "波长", "波長",
                                        "波数", "波數", "半峰寬", "峰強", "名称", "名稱", "类别", "類別", "目标", "目標",
                                        "温度", "溫度", "当前", "當前", "相似度", "序号", "序號", "峰位", "强度", "強度",
                                        "积分", "積分", "时间", "時間", "中心"};
    for (const char *word : words) {
        const QString w = QString::fromUtf8(word);
        for (int from = text.indexOf(w); from >= 0; from = text.indexOf(w, from + 1))
            if (from < at && at < from + w.size())
                return true;
    }
    const auto han = [&](int i) { return i >= 0 && i < text.size() && text.at(i).script() == QChar::Script_Han; };
    return han(at - 1) && han(at) && (!han(at - 2) || !han(at + 1));
}

// The titles of the page's tables broken inside a word: a line may end only where the text's
// line-breaking rules let it (after a space, between two Chinese words), never inside a word
// such as "intensity", "(cm-1)" or "拉曼位移".
QStringList titlesBrokenInsideWords(QWidget *page)
{
    QStringList broken;
    for (auto *header : page->findChildren<WrappingHeaderView *>()) {
        if (!header->isVisible())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QStringList lines = header->titleLines(section);
            const QString text = lines.join(QString());
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
            int at = 0;
            for (int i = 0; i + 1 < lines.size(); ++i) {
                at += lines[i].size();
                finder.setPosition(at);
                if (!finder.isAtBoundary() || breaksAChineseWord(text, at))
                    broken << QString("title \"%1\" of %2 broken as \"%3\" in %4pt, columns %5")
                                  .arg(text, nameOf(header->parentWidget()), lines.join("|"))
                                  .arg(QString("%1 %2, room %3, word %4").arg(header->font().family()).arg(header->font().pointSizeF()).arg(header->titleRoom(section)).arg(QFontMetrics(header->font()).horizontalAdvance(lines[i] + lines[i + 1])))
                                  .arg(QString::fromStdString(fittedText(qobject_cast<QTableView *>(header->parentWidget()))));
            }
        }
    }
    return broken;
}

// Fifty records of a library as a laboratory keeps them: names of substances, their categories.
void fillLibrary(MainWindow *w, int kind)
{
    const char *names[] = {"Polystyrene", "Acetaminophen (paracetamol)", "Sodium hydrogen carbonate", "Calcium carbonate (calcite)",
                           "Polyethylene terephthalate", "Titanium dioxide (anatase)", "Cyclohexane", "Ethanol absolute",
                           "Isopropyl alcohol", "Sulfur"};
    for (int i = 0; i < 50; ++i) {
        QVariantMap record = LibraryTestSupport::storedSpectrum(QString("%1 %2").arg(names[i % 10]).arg(i / 10 + 1), i % 8 + 1);
        ASSERT_TRUE(w->dbManager(kind)->insertSpectrum(record)) << i;
    }
}
}

// The curve-colours dialog's table in each language: its two columns stand inside it, with the
// row numbers and the scroll bar beside them, and nothing scrolls sideways.
TEST_F(WindowFitsScreenTest, TheCurveColoursTableFitsItsDialogInEveryLanguage)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        {
            GraphicItemColorDialog dialog;
            dialog.show();
            settleLayout();
            EXPECT_EQ(atRest(&dialog, &tablesScrolledSideways), QStringList()) << "language " << language;
            EXPECT_EQ(atRest(&dialog, &cutHeaders), QStringList()) << "language " << language;
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

// With the data an operator has in them (ten peaks found, fifty records in the library) the side
// pages' tables fit their sides in each language: the columns share the side, the side widening
// for them where the plot's half leaves room, and none scrolls sideways.
TEST_F(WindowFitsScreenTest, EveryTableFitsItsSideWithDataInEveryLanguage)
{
    const QByteArray previousAppDir = qgetenv("TARVEX_APP_DIR");
    qputenv("TARVEX_APP_DIR", TestSupport::makeTempDir("app").toLocal8Bit());
    QSet<int> filled;
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (int mode : {1, 0}) {
            store->setRunningMode(mode);
            // Raman spectra in shift, the others in wavelength.
            store->setXAxisType(mode == 1 ? 2 : 1);
            MainWindow *w = open();
            if (!filled.contains(mode)) {
                fillLibrary(w, 2);
                filled << mode;
            }
            w->viewDatabase();
            // Ten peaks, and forty: more than the table shows, its rows scrolling.
            for (int rounds : {1, 4})
            for (const QSize &screen : TableScreens) {
                const std::string where = "language " + std::to_string(language) + ", mode " + std::to_string(mode) +
                                          " on " + sizeText(screen) + ", " + std::to_string(10 * rounds) + " peaks";
                w->showNormal();
                w->resize(screen.width(), screen.height() - DesktopHeight);
                settleLayout();
                // Found while the window stands at its size, the peak table's page in view: the
                // rows' scroll bar comes with the peaks, and no resize lays the sides out again.
                panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
                settleLayout();
                panelsOf(w).peakTableWidget->updatePeakTable(polystyrenePeaks(rounds));
                settleLayout();
                if (rounds > 1) {
                    EXPECT_EQ(atRest(panelsOf(w).peakTableWidget, &tablesScrolledSideways), QStringList()) << where << ", as found";
                    EXPECT_EQ(atRest(panelsOf(w).peakTableWidget, &titlesBrokenInsideWords), QStringList())
                        << where << ", as found; right side " << panelsOf(w).rightTabWidget->width() << " wanting "
                        << SidePagesSplitter::wantedWidth(panelsOf(w).rightTabWidget) << ", preferring "
                        << SidePagesSplitter::preferredWidth(panelsOf(w).rightTabWidget) << "; left "
                        << panelsOf(w).leftTabWidget->width() << " wanting " << SidePagesSplitter::wantedWidth(panelsOf(w).leftTabWidget);
                }
                // Each side's pages beside the other side's first page, as the window starts.
                for (QTabWidget *tabs : {panelsOf(w).leftTabWidget, panelsOf(w).rightTabWidget}) {
                    QTabWidget *other = tabs == panelsOf(w).leftTabWidget ? panelsOf(w).rightTabWidget
                                                                          : panelsOf(w).leftTabWidget;
                    other->setCurrentIndex(0);
                    for (int i = 0; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        settleLayout();
                        QWidget *page = tabs->widget(i);
                        const std::string title = tabs->tabText(i).toStdString();
                        EXPECT_EQ(atRest(page, &tablesScrolledSideways), QStringList()) << where << ", page " << title;
                        EXPECT_EQ(atRest(page, &cutHeaders), QStringList()) << where << ", page " << title;
                        EXPECT_EQ(atRest(page, &titlesBrokenInsideWords), QStringList()) << where << ", page " << title;
                        EXPECT_EQ(atRest(page, &clippedSideways), QStringList()) << where << ", page " << title;
                    }
                    // Every tab's title whole in its bar: none behind the bar's scroll buttons.
                    EXPECT_EQ(tabsNotWhole(tabs->tabBar()), QStringList()) << where;
                }
                // The peak table's rows scroll when they are more than it shows, and it still
                // does not scroll sideways (checked above with the scroll bar's width taken).
                if (rounds > 1) {
                    auto *table = panelsOf(w).peakTableWidget->findChild<QTableView *>();
                    ASSERT_NE(table, nullptr) << where;
                    panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
                    settleLayout();
                    EXPECT_GT(table->verticalScrollBar()->maximum(), 0) << where << ": the rows fit, nothing was checked";
                    EXPECT_EQ(atRest(panelsOf(w).peakTableWidget, &tablesScrolledSideways), QStringList()) << where;
                }
            }
            MainWindow::resetInstance();
        }
        QCoreApplication::removeTranslator(&translator);
    }
    qputenv("TARVEX_APP_DIR", previousAppDir);
}

namespace {
// The device's name in the device panel's box not drawn whole in the room the style leaves it
// beside the arrow: "text" needs N, has M (box W, side S).
QStringList deviceNameShortened(MainWindow *w)
{
    auto *box = childNamed<WrappingComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
    if (!box)
        return {QStringLiteral("no device box")};
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    // The label starts a pixel inside the edit field and is clipped at its edge.
    const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 1;
    QStringList shortened;
    for (int i = 0; i < box->count(); ++i) {
        const int needed = QFontMetrics(box->font()).horizontalAdvance(box->itemText(i));
        if (needed > room)
            shortened << QString("\"%1\" needs %2, has %3 (box %4, side %5)")
                             .arg(box->itemText(i))
                             .arg(needed)
                             .arg(room)
                             .arg(box->width())
                             .arg(panelsOf(w).leftTabWidget->width());
    }
    return shortened;
}
} // namespace

// With no spectrometer found the device box lists the stand-in "Simulated Spectrometer"; beside a
// peak table full of peaks (its columns taking the right side's room) the table neither scrolls
// sideways nor breaks a title inside a word, and the room the plot's half leaves past that shows
// the name whole on the smaller screen and a wide one of little height, in each language: in
// English on the smaller screen too, where the table's titles ("Wavelength (nm)" whole) take 391
// px of the 675 the sides share and leave the device page just the width the name needs.
TEST_F(WindowFitsScreenTest, TheStandInDeviceNameIsWholeBesideAFullPeakTable)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (int mode : {1, 0}) {
            store->setRunningMode(mode);
            MainWindow *w = open();
            auto *box = childNamed<WrappingComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(waitFor([&] { return box->findText(QStringLiteral("Simulated Spectrometer")) >= 0; }))
                << "language " << language;
            for (const QSize &screen : {QSize(1366, 768), QSize(1600, 900)}) {
                const std::string where = "language " + std::to_string(language) + ", mode " + std::to_string(mode) +
                                          " on " + sizeText(screen);
                w->showNormal();
                w->resize(screen.width(), screen.height() - DesktopHeight);
                settleLayout();
                panelsOf(w).leftTabWidget->setCurrentWidget(panelsOf(w).devicePanel);
                panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
                settleLayout();
                // Found while the window stands at its size.
                panelsOf(w).peakTableWidget->updatePeakTable(polystyrenePeaks(4));
                settleLayout();
                const QStringList shortened = atRest(panelsOf(w).devicePanel, [](QWidget *page) {
                    return deviceNameShortened(qobject_cast<MainWindow *>(page->window()));
                });
                EXPECT_EQ(shortened, QStringList()) << where;
                EXPECT_TRUE(box->toolTip().isEmpty()) << where << ": " << box->toolTip().toStdString();
                // Not at the plot's cost: it keeps its half of the smaller screen.
                EXPECT_GE(panelsOf(w).plotTabWidget->width(), std::min((w->width() + 1) / 2, 683)) << where;
                EXPECT_EQ(atRest(panelsOf(w).peakTableWidget, &tablesScrolledSideways), QStringList()) << where;
                EXPECT_EQ(atRest(panelsOf(w).peakTableWidget, &titlesBrokenInsideWords), QStringList()) << where;
                // The window no wider than the screen for it.
                EXPECT_EQ(sizeText(w->size()), sizeText(QSize(screen.width(), screen.height() - DesktopHeight))) << where;
                EXPECT_LE(w->minimumSizeHint().width(), screen.width()) << where;
            }
            MainWindow::resetInstance();
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

// The calibration pages the menus open (the non-linearity page in the plot's place, the
// wavelength calibration on the right) leave the plot's area its least width, on both screens and
// in each language, and the non-linearity page whole across it.
TEST_F(WindowFitsScreenTest, TheCalibrationPagesNeverSqueezeThePlot)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        store->setRunningMode(1);
        MainWindow *w = open();
        for (const char *command : {"intensityCalibrationAct", "wavelengthCalibrationAct"}) {
            w->action(command)->setEnabled(true);
            w->action(command)->setCheckable(true);
            w->action(command)->setChecked(true);
            w->action(command)->triggered(true);
        }
        for (const QSize &screen : TableScreens) {
            const std::string where = "language " + std::to_string(language) + " on " + sizeText(screen);
            w->showNormal();
            w->resize(screen.width(), screen.height() - DesktopHeight);
            settleLayout();
            panelsOf(w).plotTabWidget->setCurrentWidget(MainWindowProbe(w).nonlinearCalibrationDataManager());
            panelsOf(w).rightTabWidget->setCurrentIndex(panelsOf(w).rightTabWidget->count() - 1);
            settleLayout();
            const int plotLeast = std::min((w->width() + 1) / 2, 683);
            EXPECT_GE(panelsOf(w).plotTabWidget->width(), plotLeast) << where;
            // The window still fits the screen: a page taller than its place scrolls down.
            EXPECT_EQ(sizeText(w->size()), sizeText(QSize(screen.width(), screen.height() - DesktopHeight))) << where;
            EXPECT_LE(w->minimumSizeHint().height(), screen.height() - DesktopHeight) << where;
            QWidget *page = panelsOf(w).plotTabWidget->currentWidget();
            EXPECT_EQ(atRest(page, &clippedSideways), QStringList()) << where;
            // The sweep's fields and buttons whole in the page's width, none behind a sideways scroll.
            EXPECT_EQ(atRest(page, &horizontallyScrolled), QStringList()) << where;
            EXPECT_EQ(atRest(page, &cutControls), QStringList()) << where;
            // The wavelength calibration on the right whole as well, its side no narrower than it needs.
            QWidget *rightPage = panelsOf(w).rightTabWidget->currentWidget();
            EXPECT_EQ(atRest(rightPage, &horizontallyScrolled), QStringList()) << where;
            EXPECT_EQ(atRest(rightPage, &clippedSideways), QStringList()) << where;
            EXPECT_EQ(atRest(rightPage, &cutControls), QStringList()) << where;
            EXPECT_GE(panelsOf(w).leftTabWidget->width(), SidePagesSplitter::wantedWidth(panelsOf(w).leftTabWidget)) << where;
            // Filled as a fit fills it: a wavelength, eight coefficients of six digits and the two
            // linearities for each pixel, the columns inside the page.
            auto *coefficients = page->findChild<QTableWidget *>("coefficientTable");
            ASSERT_NE(coefficients, nullptr) << where;
            if (coefficients->rowCount() == 0) {
                const double values[] = {-1.23457e-05, 3.45678e-09, -9.87654e-13, 1.11111e-16,
                                         -2.22222e-20, 7.77777e-24, -4.44444e-28, 0.999876};
                coefficients->setRowCount(2048);
                for (int row = 0; row < coefficients->rowCount(); ++row) {
                    coefficients->setItem(row, 0, new QTableWidgetItem(NonlinearCalibration::number(1050.12345 - row * 0.4)));
                    for (int c = 1; c <= 8; ++c)
                        coefficients->setItem(row, c, new QTableWidgetItem(NonlinearCalibration::number(values[c - 1] * (1 + row * 1e-4))));
                    coefficients->setItem(row, 9, new QTableWidgetItem(NonlinearCalibration::number(0.987654)));
                    coefficients->setItem(row, 10, new QTableWidgetItem(NonlinearCalibration::number(0.999123)));
                }
            }
            settleLayout();
            EXPECT_EQ(atRest(page, &tablesScrolledSideways), QStringList()) << where;
            EXPECT_EQ(atRest(page, &cutHeaders), QStringList()) << where;
            EXPECT_EQ(atRest(page, &titlesBrokenInsideWords), QStringList()) << where;
            // Each number's lines as drawn, whole in its column, and its six digits shown.
            auto *delegate = qobject_cast<QStyledItemDelegate *>(coefficients->itemDelegate());
            ASSERT_NE(delegate, nullptr) << where;
            const QFontMetrics cellMetrics(coefficients->font());
            for (int c = 0; c < coefficients->columnCount(); ++c) {
                const QString text = coefficients->item(7, c)->text();
                const QString shown = delegate->displayText(text, QLocale());
                EXPECT_EQ(QString(shown).remove(QChar::LineSeparator), text) << where;
                int widest = 0;
                for (const QString &line : shown.split(QChar::LineSeparator))
                    widest = std::max(widest, cellMetrics.horizontalAdvance(line));
                EXPECT_LE(widest + 4, coefficients->columnWidth(c)) << where << " column " << c << " \"" << text.toStdString() << "\" in a table " << coefficients->viewport()->width() << " wide, its cells asking "
                                                            << static_cast<QAbstractItemView *>(coefficients)->sizeHintForColumn(c) << ", fitted "
                                                            << fittedText(coefficients);
                EXPECT_LE(int(shown.split(QChar::LineSeparator).size()) * cellMetrics.lineSpacing(), coefficients->rowHeight(7)) << where;
            }
            EXPECT_EQ(cutControls(panelsOf(w).leftTabWidget->tabBar()), QStringList()) << where;
            EXPECT_EQ(cutControls(panelsOf(w).rightTabWidget->tabBar()), QStringList()) << where;
        }
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}

// A tab bar with more tabs than its side is wide scrolls; no tab's title is cut.
TEST_F(WindowFitsScreenTest, NoTabTitleIsCut)
{
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (int mode : {1, 11, 51}) {
            store->setRunningMode(mode);
            MainWindow *w = open();
            for (const QSize &screen : TableScreens) {
                const std::string where = "language " + std::to_string(language) + ", mode " + std::to_string(mode) +
                                          " on " + sizeText(screen);
                w->showNormal();
                w->resize(screen.width(), screen.height() - DesktopHeight);
                settleLayout();
                for (QTabWidget *tabs : {panelsOf(w).leftTabWidget, panelsOf(w).rightTabWidget, panelsOf(w).plotTabWidget}) {
                    QTabBar *bar = tabs->tabBar();
                    EXPECT_EQ(bar->elideMode(), Qt::ElideNone) << where;
                    EXPECT_TRUE(bar->usesScrollButtons()) << where;
                    const QFontMetrics metrics(bar->font());
                    for (int i = 0; i < bar->count(); ++i)
                        EXPECT_GE(bar->tabRect(i).width(), metrics.horizontalAdvance(bar->tabText(i))) << where << " " << bar->tabText(i).toStdString();
                    // Scrolled to its end (the last tab chosen) and back, no tab is drawn in part.
                    const int current = tabs->currentIndex();
                    for (int i : {bar->count() - 1, 0, current}) {
                        tabs->setCurrentIndex(i);
                        settleLayout();
                        EXPECT_EQ(tabsNotWhole(bar), QStringList()) << where << ", tab " << i << " chosen";
                    }
                }
            }
            MainWindow::resetInstance();
        }
        QCoreApplication::removeTranslator(&translator);
    }
}
