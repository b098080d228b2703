// The group box, the push button and the drop-down box whose texts wrap: taller and no wider than the width they
// are given, every line of their text within it as the font measures it, the text whole and the
// controls behaving as their Qt bases.
#include "ui/widgets/ReflowGridLayout.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/TableCellFont.h"
#include "ui/widgets/TextWrapping.h"
#include "ui/widgets/WrappingComboBox.h"
#include "ui/widgets/WrappingGroupBox.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "ui/widgets/WrappingPushButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace {
const QString LongButtonText = QStringLiteral("Import irradiance reference file for the cursor");
const QString LongTitle = QStringLiteral("Ultra-fast continuous acquisition [up to 30000 frames]");

void settleWrapping()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QString rightTrimmed(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The lines a reader fills word by word: each takes words while their width, spaces between,
// stays within `room`.
QStringList greedyLines(const QString &text, const QFontMetrics &metrics, int room)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines;
}

int widestWord(const QString &text, const QFontMetrics &metrics)
{
    int widest = 0;
    for (const QString &word : text.split(QLatin1Char(' ')))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The bands of rows of the image in which some pixel is much darker than the image's corner: the
// lines of text drawn on a light control.
int darkBands(const QImage &image, const QRect &area)
{
    const int background = qGray(image.pixel(area.left(), area.top()));
    int bands = 0;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = area.left(); x <= area.right() && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < background - 100;
        if (dark && !inBand)
            ++bands;
        inBand = dark;
    }
    return bands;
}
} // namespace

TEST(TextWrapping, LinesJoinToTheTextAndKeepWithinTheirWidth)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int word = widestWord(LongButtonText, metrics);
    for (int room : {word / 2, word, word + 40, 3 * word, 1000}) {
        const QStringList lines = TextWrapping::lines(LongButtonText, font, room);
        EXPECT_EQ(lines.join(QString()), LongButtonText) << room;
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), room) << room << " \"" << line.toStdString() << "\"";
        // Broken between words, as a reader fills lines, where the widest word has its room.
        QStringList trimmed;
        for (const QString &line : lines)
            trimmed << rightTrimmed(line);
        if (room >= word)
            EXPECT_EQ(trimmed.join('|').toStdString(), greedyLines(LongButtonText, metrics, room).join('|').toStdString()) << room;
        else
            EXPECT_GT(lines.size(), greedyLines(LongButtonText, metrics, room).size()) << room;
    }
    EXPECT_EQ(TextWrapping::lines(LongButtonText, font, 100000).size(), 1);
    EXPECT_EQ(TextWrapping::leastWidth(LongButtonText, font), widestWord(LongButtonText, metrics));
    // Chinese breaks between its words, never inside one.
    const QString chinese = QString::fromUtf8("导入指定辐射标准文件");
    int widestChineseWord = 0;
    for (const char *w : {"导入", "指定", "辐射", "标准", "文件"})
        widestChineseWord = std::max(widestChineseWord, metrics.horizontalAdvance(QString::fromUtf8(w)));
    EXPECT_EQ(TextWrapping::leastWidth(chinese, font), widestChineseWord);
    // Room for three of its five words on a line.
    const QStringList chineseLines = TextWrapping::lines(chinese, font, metrics.horizontalAdvance(chinese) * 3 / 5 + 2);
    EXPECT_EQ(chineseLines.size(), 2);
    EXPECT_EQ(chineseLines.join(QString()), chinese);
    EXPECT_EQ(chineseLines.value(0).size() % 2, 0) << chineseLines.join('|').toStdString();
    // Titles of the side tables: each word whole however narrow its room, a break only between words.
    const struct { const char *title; const char *breaks; } titles[] = {
        {"拉曼位移(cm-1)", "拉曼|位移|(cm-1)"}, {"相似度", "相似度"}, {"质心波长(nm)", "质心|波长|(nm)"}, {"半峰宽(nm)", "半峰宽|(nm)"}, {"中心波长(nm)", "中心|波长|(nm)"},
        {"峰面积", "峰面积"}, {"目标温度(℃)", "目标|温度|(℃)"}, {"Intensity", "Intensity"},
    };
    for (const auto &t : titles) {
        const QString title = QString::fromUtf8(t.title);
        QStringList pieces;
        int start = 0;
        for (int at : TextWrapping::breakPositions(title)) {
            pieces << title.mid(start, at - start);
            start = at;
        }
        pieces << title.mid(start);
        EXPECT_EQ(pieces.join('|'), QString::fromUtf8(t.breaks)) << t.title;
        // In the room of its widest word, the lines are its words.
        const QStringList narrow = TextWrapping::lines(title, font, TextWrapping::leastWidth(title, font));
        EXPECT_EQ(narrow.join('|'), QString::fromUtf8(t.breaks)) << t.title;
    }
    EXPECT_EQ(TextWrapping::shownText("&Open && close"), "Open & close");
}

TEST(WrappingPushButton, OneLineWhereItHasRoomAndTallerWhereItHasNot)
{
    WrappingPushButton button(LongButtonText);
    QPushButton plain(LongButtonText);
    EXPECT_EQ(button.text(), LongButtonText);
    // Where it has room it is the plain button.
    EXPECT_EQ(button.sizeHint(), plain.sizeHint());
    EXPECT_EQ(button.heightForWidth(plain.sizeHint().width()), plain.sizeHint().height());
    const QFontMetrics metrics(button.font());
    EXPECT_GE(button.minimumSizeHint().width(), widestWord(LongButtonText, metrics));
    EXPECT_LT(button.minimumSizeHint().width(), plain.sizeHint().width() / 2);

    // In a holder 170 px wide: no wider, taller, each line within its room.
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    button.setParent(&holder);
    layout->addWidget(&button);
    layout->addStretch();
    holder.resize(170, 200);
    holder.show();
    settleWrapping();
    EXPECT_LE(button.width(), 170);
    const QStringList lines = button.linesFor(button.width());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join(QString()), LongButtonText);
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), button.textRoom(button.width())) << line.toStdString();
    EXPECT_GE(button.height(), int(lines.size()) * metrics.height() + 4);
    EXPECT_GT(button.height(), plain.sizeHint().height());
    EXPECT_EQ(button.height(), button.heightForWidth(button.width()));
    // Every line is drawn.
    const QImage picture = button.grab().toImage();
    EXPECT_EQ(darkBands(picture, picture.rect().adjusted(6, 4, -6, -4)), lines.size());
    layout->removeWidget(&button);
    button.setParent(nullptr);
}

TEST(WrappingPushButton, ClicksFocusAndShortcutAreThePlainButtons)
{
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *button = new WrappingPushButton(QStringLiteral("&Import irradiance reference file"), &holder);
    layout->addWidget(button);
    holder.resize(150, 200);
    holder.show();
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    settleWrapping();
    ASSERT_GT(button->linesFor(button->width()).size(), 1);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // A click on its last line.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 2, button->height() - 6));
    EXPECT_EQ(clicked.count(), 1);
    button->setFocus();
    EXPECT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    // Its mnemonic, as a plain button's.
    auto *plain = new QPushButton(QStringLiteral("&Plain"), &holder);
    layout->addWidget(plain);
    settleWrapping();
    QSignalSpy plainClicked(plain, &QPushButton::clicked);
    QTest::keyClick(&holder, Qt::Key_P, Qt::AltModifier);
    QTest::keyClick(&holder, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(clicked.count(), 2 + plainClicked.count());
    EXPECT_EQ(button->text(), QStringLiteral("&Import irradiance reference file"));
}

TEST(WrappingPushButton, AColumnOfAReflowGridGivesItTheHeightOfItsLines)
{
    QWidget holder;
    auto *grid = new ReflowGridLayout(&holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setMaximumColumns(2);
    auto *first = new QPushButton(QStringLiteral("Import"), &holder);
    auto *wrapping = new WrappingPushButton(LongButtonText, &holder);
    grid->addWidget(first);
    grid->addWidget(wrapping);
    // The grid may be as narrow as the widest word of the long text, not its whole line.
    EXPECT_LT(grid->minimumSize().width(), wrapping->sizeHint().width());
    holder.resize(160, 300);
    holder.show();
    settleWrapping();
    EXPECT_LE(wrapping->geometry().right(), 159);
    EXPECT_GT(wrapping->y(), first->y());
    EXPECT_GT(wrapping->linesFor(wrapping->width()).size(), 1);
    EXPECT_EQ(wrapping->height(), wrapping->heightForWidth(wrapping->width()));
    // With room for both side by side, both on one line.
    holder.resize(2 * wrapping->sizeHint().width() + 20, 300);
    settleWrapping();
    EXPECT_EQ(wrapping->y(), first->y());
    EXPECT_EQ(wrapping->linesFor(wrapping->width()).size(), 1);
}

namespace {
struct TitledBox
{
    QWidget holder;
    WrappingGroupBox *box = nullptr;
    QLineEdit *field = nullptr;

    explicit TitledBox(int width)
    {
        auto *layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new WrappingGroupBox(LongTitle, &holder);
        box->setCheckable(true);
        box->setChecked(false);
        auto *form = new QFormLayout(box);
        field = new QLineEdit(QStringLiteral("30000"), box);
        form->addRow(field);
        layout->addWidget(box);
        layout->addStretch();
        holder.resize(width, 400);
        holder.show();
        settleWrapping();
    }
};
} // namespace

TEST(WrappingGroupBox, TheTitleWrapsWithinTheBoxAndTheContentsMoveUnderIt)
{
    TitledBox narrow(180);
    WrappingGroupBox *box = narrow.box;
    EXPECT_EQ(box->title(), LongTitle);
    EXPECT_LE(box->width(), 180);
    const QFontMetrics metrics(box->font());
    EXPECT_GE(box->minimumSizeHint().width(), widestWord(LongTitle, metrics));
    QGroupBox plain(LongTitle);
    plain.setCheckable(true);
    EXPECT_LT(box->minimumSizeHint().width(), plain.minimumSizeHint().width());

    const QStringList lines = box->titleLines(box->width());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join(QString()), LongTitle);
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), box->titleRoom(box->width())) << line.toStdString();
    // The room is inside the box, after the check box.
    EXPECT_LE(box->titleRoom(box->width()), box->width() - box->style()->pixelMetric(QStyle::PM_IndicatorWidth));
    // The field sits under every line of the title.
    EXPECT_GE(narrow.field->y(), lines.size() * metrics.height());
    EXPECT_GE(box->height(), lines.size() * metrics.height() + narrow.field->height());
    // Every line is drawn, and the field under them.
    const QImage picture = box->grab().toImage();
    const int titleBottom = narrow.field->y() - 4;
    EXPECT_EQ(darkBands(picture, QRect(24, 0, box->width() - 30, titleBottom)), lines.size());
}

TEST(WrappingGroupBox, WithRoomItIsThePlainGroupBox)
{
    TitledBox wide(900);
    QGroupBox plain(LongTitle);
    plain.setCheckable(true);
    auto *form = new QFormLayout(&plain);
    form->addRow(new QLineEdit(QStringLiteral("30000"), &plain));
    plain.resize(wide.box->size());
    EXPECT_EQ(wide.box->titleLines(wide.box->width()).size(), 1);
    EXPECT_EQ(wide.box->contentsMargins(), plain.contentsMargins());
    EXPECT_EQ(wide.box->sizeHint().width(), std::max(plain.sizeHint().width(), plain.minimumSizeHint().width()));
}

TEST(WrappingGroupBox, AClickOnAnyLineOfTheTitleOrTheSpaceKeyTicksIt)
{
    TitledBox narrow(180);
    WrappingGroupBox *box = narrow.box;
    const QStringList lines = box->titleLines(box->width());
    ASSERT_GE(lines.size(), 2);
    QSignalSpy clicked(box, &QGroupBox::clicked);
    const QFontMetrics metrics(box->font());
    // On the second line's first word, past the check box's column.
    const int x = box->width() - box->titleRoom(box->width()) + 8;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(x, metrics.lineSpacing() + metrics.height() / 2 + 1));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(clicked.count(), 1);
    // The field is not the title.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() - 3));
    EXPECT_TRUE(box->isChecked());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicked.count(), 2);
}

namespace {
const QStringList ColumnTitles = {QStringLiteral("Path length (mm)"), QStringLiteral("Abs (0 to leave out)"),
                                  QStringLiteral("Original"), QStringLiteral("Absorbance")};

struct TitledTable
{
    QTableWidget table{3, 4};
    WrappingHeaderView *header = nullptr;

    explicit TitledTable(int width)
    {
        table.setHorizontalHeaderLabels(ColumnTitles);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                table.setItem(row, column, new QTableWidgetItem(QStringLiteral("0.0000")));
        header = WrappingHeaderView::install(&table);
        table.resize(width, 300);
        table.show();
        settleWrapping();
        settleWrapping();
    }
    int margin() const { return header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header); }
    int columnsWidth() const
    {
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += header->sectionSize(c);
        return sum;
    }
};
} // namespace

TEST(WrappingHeaderView, InANarrowTableTheColumnsShareItsWidthTheirTitlesInLines)
{
    TitledTable narrow(900);
    const QFontMetrics metrics(narrow.header->font());
    // A viewport halfway between the columns' least widths and the widths of their one-line titles.
    int least = 0, wanted = 0;
    for (int size : narrow.header->fittedSizes(0))
        least += size;
    for (int size : narrow.header->fittedSizes(100000))
        wanted += size;
    ASSERT_LT(least, wanted);
    narrow.table.resize(narrow.table.width() - narrow.table.viewport()->width() + (least + wanted) / 2, 300);
    settleWrapping();
    settleWrapping();
    // The four fill the viewport and no more: nothing scrolls sideways.
    EXPECT_EQ(narrow.columnsWidth(), narrow.table.viewport()->width());
    EXPECT_FALSE(narrow.table.horizontalScrollBar()->isVisible());
    int wrapped = 0;
    int tallest = 1;
    for (int c = 0; c < 4; ++c) {
        const QStringList lines = narrow.header->titleLines(c);
        EXPECT_EQ(lines.join(QString()), ColumnTitles.at(c));
        const int room = narrow.header->sectionSize(c) - 2 * narrow.margin();
        EXPECT_EQ(narrow.header->titleRoom(c), room);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), room) << line.toStdString();
        // No column narrower than its widest word or its cells.
        EXPECT_GE(room, widestWord(ColumnTitles.at(c), metrics));
        EXPECT_GE(narrow.header->sectionSize(c), metrics.horizontalAdvance(QStringLiteral("0.0000")));
        wrapped += lines.size() > 1 ? 1 : 0;
        tallest = std::max(tallest, int(lines.size()));
    }
    EXPECT_GT(wrapped, 0);
    EXPECT_GE(narrow.header->height(), tallest * metrics.height());
    // The rows start under the taller header.
    EXPECT_GE(narrow.table.viewport()->y(), narrow.header->y() + tallest * metrics.height());
}

TEST(WrappingHeaderView, WithRoomEveryTitleIsOnOneLineAndWithTooLittleTheTableScrolls)
{
    TitledTable wide(900);
    const QFontMetrics metrics(wide.header->font());
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(wide.header->titleLines(c).size(), 1) << c;
        EXPECT_GE(wide.header->sectionSize(c), metrics.horizontalAdvance(ColumnTitles.at(c)) + 2 * wide.margin());
    }
    EXPECT_LE(wide.columnsWidth(), wide.table.viewport()->width());
    // Filling the width, each column gets an even share of what is past its one-line title.
    QList<int> oneLine;
    for (int c = 0; c < 4; ++c)
        oneLine << wide.header->sectionSize(c);
    wide.header->setFillsWidth(true);
    settleWrapping();
    EXPECT_EQ(wide.columnsWidth(), wide.table.viewport()->width());
    const int share = (wide.table.viewport()->width() - std::accumulate(oneLine.begin(), oneLine.end(), 0)) / 4;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(wide.header->sectionSize(c), oneLine.at(c) + share) << c;

    // Narrower than the cells: only then does the table scroll, each column as wide as its cells.
    TitledTable tight(900);
    int cells = 0;
    for (int size : tight.header->fittedSizes(0))
        cells += size;
    tight.table.resize(tight.table.width() - tight.table.viewport()->width() + cells - 20, 300);
    settleWrapping();
    settleWrapping();
    EXPECT_EQ(tight.columnsWidth(), cells);
    EXPECT_GT(tight.columnsWidth(), tight.table.viewport()->width());
    EXPECT_TRUE(tight.table.horizontalScrollBar()->isVisible());
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(tight.header->sectionSize(c), metrics.horizontalAdvance(QStringLiteral("0.0000"))) << c;
    // The titles stay the model's.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(tight.table.horizontalHeaderItem(c)->text(), ColumnTitles.at(c));
}

namespace {
// The titles' fonts a wrapping header tries where their widest words do not fit: the table cells'
// narrow face at the header's size, then half a point smaller each, down to the least size.
QFont narrowTitleFont(const QFont &own, qreal size)
{
    QFont font = own;
    font.setFamily(tableCellFont(int(own.pointSizeF())).family());
    font.setPointSizeF(size);
    return font;
}

qreal leastTitleSize(const QFont &own)
{
    return std::max(7.5, std::min(own.pointSizeF() * 0.75, 8.0));
}

// The columns' widths with every word of the titles whole in `font`, each no narrower than its
// cells (a pixel past the rounded width, as the header measures).
int wordsWidth(const QList<int> &cellSizes, const QFont &font, int margin)
{
    const QFontMetrics metrics(font);
    int words = 0;
    for (int c = 0; c < 4; ++c)
        words += std::max(cellSizes.at(c), widestWord(ColumnTitles.at(c), metrics) + 1 + 2 * margin);
    return words;
}

// The titles' lines inside their columns, in the font the header draws them in: how many titles
// have a word broken.
int brokenTitleWords(TitledTable &table)
{
    const QFontMetrics metrics(table.header->font());
    int brokenWords = 0, tallest = 1;
    for (int c = 0; c < 4; ++c) {
        const QStringList lines = table.header->titleLines(c);
        EXPECT_EQ(lines.join(QString()), ColumnTitles.at(c));
        const int room = table.header->sectionSize(c) - 2 * table.margin();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), room) << line.toStdString();
        if (room < widestWord(ColumnTitles.at(c), metrics))
            ++brokenWords;
        EXPECT_GE(table.header->sectionSize(c), QFontMetrics(table.table.font()).horizontalAdvance(table.table.item(0, c)->text())) << c;
        tallest = std::max(tallest, int(lines.size()));
    }
    EXPECT_GE(table.header->height(), tallest * metrics.height());
    return brokenWords;
}
} // namespace

// Where the widest words of the titles need more than the table has, the titles take a narrower
// face and smaller sizes of it first, so that no word breaks; the columns fill the table.
TEST(WrappingHeaderView, WhereTheWidestWordsDoNotFitTheTitlesTakeASmallerFontBeforeAWordBreaks)
{
    TitledTable table(900);
    const QFont own = table.header->font();
    const QList<int> cellSizes = table.header->fittedSizes(0);
    const int ownWords = wordsWidth(cellSizes, own, table.margin());
    const int leastWords = wordsWidth(cellSizes, narrowTitleFont(own, leastTitleSize(own)), table.margin());
    ASSERT_LT(leastWords + 4, ownWords);
    table.table.resize(table.table.width() - table.table.viewport()->width() + leastWords + 2, 300);
    settleWrapping();
    settleWrapping();
    EXPECT_EQ(table.columnsWidth(), table.table.viewport()->width());
    EXPECT_FALSE(table.table.horizontalScrollBar()->isVisible());
    EXPECT_LT(table.header->font().pointSizeF(), own.pointSizeF());
    EXPECT_GE(table.header->font().pointSizeF(), leastTitleSize(own));
    EXPECT_EQ(brokenTitleWords(table), 0);
    // The cells keep the table's font.
    EXPECT_EQ(table.table.font(), own);
    // With the room back, the titles are in the table's own font again.
    table.table.resize(900, 300);
    settleWrapping();
    settleWrapping();
    EXPECT_EQ(table.header->font(), own);
    EXPECT_EQ(brokenTitleWords(table), 0);
}

// Only where not even the least size of the titles' font holds their widest words does a title
// break inside a word, rather than the table scrolling.
TEST(WrappingHeaderView, WhereNotEvenTheLeastSizeFitsATitleBreaksInsideAWordInsteadOfScrolling)
{
    TitledTable table(900);
    // Cells of one digit: the columns may get narrower than the titles' words at any size.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            table.table.item(row, column)->setText(QStringLiteral("0"));
    settleWrapping();
    const QFont own = table.header->font();
    const QList<int> cellSizes = table.header->fittedSizes(0);
    int cells = 0;
    for (int size : cellSizes)
        cells += size;
    const int leastWords = wordsWidth(cellSizes, narrowTitleFont(own, leastTitleSize(own)), table.margin());
    ASSERT_LT(cells + 10, leastWords);
    const int viewport = (cells + leastWords) / 2;
    table.table.resize(table.table.width() - table.table.viewport()->width() + viewport, 300);
    settleWrapping();
    settleWrapping();
    EXPECT_EQ(table.columnsWidth(), table.table.viewport()->width());
    EXPECT_FALSE(table.table.horizontalScrollBar()->isVisible());
    EXPECT_EQ(table.table.horizontalScrollBar()->maximum(), 0);
    EXPECT_DOUBLE_EQ(table.header->font().pointSizeF(), leastTitleSize(own));
    EXPECT_GT(brokenTitleWords(table), 0);
}

TEST(WrappingHeaderView, CellsThatWrapLetTheColumnsGetAsNarrowAsTheirWidestWordsAndTheOperatorsWidthStays)
{
    // A library's list: names and dates wider on one line than the side has.
    QTableWidget table(2, 3);
    table.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Category"), QStringLiteral("Created")});
    const QStringList names = {QStringLiteral("Acetylsalicylic acid tablet"), QStringLiteral("Polyethylene film sample")};
    for (int row = 0; row < 2; ++row) {
        table.setItem(row, 0, new QTableWidgetItem(names.at(row)));
        table.setItem(row, 1, new QTableWidgetItem(QStringLiteral("Medicine")));
        table.setItem(row, 2, new QTableWidgetItem(QStringLiteral("2024-01-01 00:00:00")));
    }
    WrappingHeaderView *header = WrappingHeaderView::install(&table);
    header->setCellsWrap(true);
    header->setOperatorSizes(true);
    const QFontMetrics metrics(table.font());
    int oneLine = 0, words = 0;
    for (int c = 0; c < 3; ++c) {
        int widest = 0, wordWidest = 0;
        for (int row = 0; row < 2; ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(table.item(row, c)->text()));
            wordWidest = std::max(wordWidest, widestWord(table.item(row, c)->text(), metrics));
        }
        oneLine += widest;
        words += std::max(wordWidest, widestWord(table.horizontalHeaderItem(c)->text(), QFontMetrics(header->font())));
    }
    table.resize(400, 300);
    table.show();
    settleWrapping();
    // A third of the way from the columns' least widths (the widest words with their margins) to
    // the cells on one line.
    int least = 0;
    for (int size : header->fittedSizes(0))
        least += size;
    ASSERT_GE(least, words);
    ASSERT_LT(least + 30, oneLine);
    const int viewport = least + (oneLine - least) / 3;
    table.resize(table.width() - table.viewport()->width() + viewport, 300);
    settleWrapping();
    settleWrapping();
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        sum += header->sectionSize(c);
        // No word of a cell is cut: each column holds its widest word.
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(header->sectionSize(c), widestWord(table.item(row, c)->text(), metrics)) << c;
    }
    EXPECT_EQ(sum, table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0) << sum << " in " << table.viewport()->width() << " vbar "
                                                           << table.verticalScrollBar()->isVisible() ;
    // The rows are as tall as the lines their cells break into.
    EXPECT_GE(table.rowHeight(0), 2 * metrics.height());
    EXPECT_FALSE(header->operatorSized());

    // The operator drags the first column wider by its right edge: that width is kept through resizes.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QMouseEvent move(QEvent::MouseMove, QPoint(edge + 60, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 60, y));
    ASSERT_TRUE(header->operatorSized());
    const int dragged = header->sectionSize(0);
    table.resize(table.width() + 30, 300);
    settleWrapping();
    EXPECT_EQ(header->sectionSize(0), dragged);
    // Other columns are another table: fitted again.
    table.setColumnCount(2);
    settleWrapping();
    EXPECT_FALSE(header->operatorSized());
}

namespace {
const QStringList SaveChoices = {QStringLiteral("Do not save spectra automatically"), QStringLiteral("Save automatically")};

struct ChoiceBox
{
    QWidget holder;
    NoWheelComboBox *box = nullptr;

    explicit ChoiceBox(int width)
    {
        auto *layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new NoWheelComboBox(&holder);
        box->addItems(SaveChoices);
        layout->addWidget(box);
        layout->addStretch();
        holder.resize(width, 300);
        holder.show();
        settleWrapping();
    }
};
} // namespace

TEST(WrappingComboBox, WithRoomItIsThePlainBox)
{
    WrappingComboBox box;
    QComboBox plain;
    box.addItems(SaveChoices);
    plain.addItems(SaveChoices);
    EXPECT_EQ(box.sizeHint(), plain.sizeHint());
    EXPECT_EQ(box.heightForWidth(plain.sizeHint().width()), plain.sizeHint().height());
    EXPECT_EQ(box.linesFor(plain.sizeHint().width()).size(), 1);
    const QFontMetrics metrics(box.font());
    // The plain box's field holds the choice on one line at that width.
    EXPECT_GE(box.textRoom(plain.sizeHint().width()), metrics.horizontalAdvance(SaveChoices.first()));
    // It may get as narrow as the widest word of any choice, with its frame and arrow.
    EXPECT_GE(box.minimumSizeHint().width(), widestWord(SaveChoices.first(), metrics) + 16);
    EXPECT_LT(box.minimumSizeHint().width(), plain.sizeHint().width() / 2);
    EXPECT_EQ(box.minimumSizeHint().height(), plain.sizeHint().height());

    ChoiceBox wide(600);
    EXPECT_EQ(wide.box->height(), plain.sizeHint().height());
    EXPECT_EQ(wide.box->linesFor(wide.box->width()).size(), 1);
}

// A box of a side page's form that gets its choices after it is shown (the device scan's list)
// gets the height of its shown choice's lines: no line is cut at the field's edge.
TEST(WrappingComboBox, ChoicesThatArriveLaterGetTheBoxTheirHeight)
{
    QWidget page;
    auto *form = new QFormLayout(&page);
    auto *box = new NoWheelComboBox(&page);
    form->addRow(QStringLiteral("Spectrometer:"), box);
    form->addRow(QStringLiteral("Integration time:"), new QLineEdit(&page));
    scrollPageContents(&page);
    const int width = QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("Spectrometer:")) * 2 + 40;
    page.resize(width, 400);
    page.show();
    settleWrapping();
    box->addItems({QStringLiteral("Simulated Spectrometer"), QStringLiteral("/dev/ttyS0")});
    settleWrapping();
    const QStringList lines = box->linesFor(box->width());
    ASSERT_GE(lines.size(), 2) << box->width();
    EXPECT_GE(box->height(), box->heightForWidth(box->width())) << box->width();
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QImage picture = box->grab().toImage();
    EXPECT_EQ(darkBands(picture, field.adjusted(1, 1, -1, -1)), lines.size());
}

TEST(WrappingComboBox, WhereItIsNarrowTheChoiceWrapsAndTheBoxGetsTaller)
{
    ChoiceBox narrow(150);
    NoWheelComboBox *box = narrow.box;
    QComboBox plain;
    plain.addItems(SaveChoices);
    const QFontMetrics metrics(box->font());
    EXPECT_LE(box->width(), 150);
    EXPECT_EQ(box->currentText(), SaveChoices.first());
    const QStringList lines = box->linesFor(box->width());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), SaveChoices.first());
    // Broken between words, each line within the room the style's field leaves.
    QStringList trimmed;
    for (const QString &line : lines)
        trimmed << rightTrimmed(line);
    EXPECT_EQ(trimmed.join('|').toStdString(),
              greedyLines(SaveChoices.first(), metrics, box->textRoom(box->width())).join('|').toStdString());
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(rightTrimmed(line)), box->textRoom(box->width())) << line.toStdString();
    EXPECT_EQ(box->height(), box->heightForWidth(box->width()));
    EXPECT_EQ(box->height(), plain.sizeHint().height() + (int(lines.size()) - 1) * metrics.lineSpacing());
    // Every line is drawn, inside the field.
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QImage picture = box->grab().toImage();
    EXPECT_EQ(darkBands(picture, field.adjusted(1, 1, -1, -1)), lines.size());

    // A shorter choice takes fewer lines and the box its height.
    QSignalSpy changed(box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    settleWrapping();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box->currentText(), SaveChoices.at(1));
    EXPECT_LT(int(box->linesFor(box->width()).size()), int(lines.size()));
    EXPECT_EQ(box->height(), box->heightForWidth(box->width()));

    // The wheel still goes past it to the page.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(box->currentIndex(), 1);
}

namespace {
// The room the style leaves a box's shown choice beside its arrow, inside its frame, less the
// pixel the label starts inside its field.
int choiceRoom(const QComboBox &box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = false;
    option.frame = box.hasFrame();
    option.subControls = QStyle::SC_All;
    return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width() - 1;
}
} // namespace

// A box of names in a side page's form whose long label sits beside its field only on a wider
// page (widening the form's label column there): at every width of the page its widest name is
// whole, beside its label or under it, and the names never make the page need more width than its
// other rows do. A name longer than those rows are wide is shortened where the form gives it no
// more, the whole name in the box's tip.
TEST(WrappingComboBox, ABoxOfNamesShowsItsWidestNameWholeAtEveryWidthOfItsForm)
{
    const QString longName = QStringLiteral("Simulated Spectrometer With A Name Far Too Long");
    const QString longLabel = QStringLiteral("Detector exposure time (ms), each slice:");
    struct Case
    {
        const char *what;
        QStringList names;
    };
    const Case cases[] = {
        {"model and serial", {QStringLiteral("SIM2048-SIM0001"), QStringLiteral("SIM1024R-SIM0002")}},
        {"a name wider than the form", {QStringLiteral("SIM2048-SIM0001"), longName}},
    };
    for (const Case &c : cases) {
        QWidget page;
        auto *form = new QFormLayout(&page);
        auto *box = new NoWheelComboBox(&page);
        box->setChoicesKeptWhole(true);
        form->addRow(QStringLiteral("Spectrometer:"), box);
        // The widest field of the form, as an integration time's value and unit.
        auto *integration = new QLineEdit(&page);
        integration->setMinimumWidth(210);
        form->addRow(QStringLiteral("Integration time:"), integration);
        auto *exposure = new QLineEdit(&page);
        exposure->setMinimumWidth(140);
        form->addRow(longLabel, exposure);
        scrollPageContents(&page);
        page.resize(200, 400);
        page.show();
        settleWrapping();
        auto *contents = page.findChild<PageScrollArea *>()->widget();
        const int unnamedLeast = contents->minimumSizeHint().width();
        // The names arrive after the box was first shown, as a device scan lists them.
        box->addItems(c.names);
        settleWrapping();
        EXPECT_EQ(contents->minimumSizeHint().width(), unnamedLeast) << c.what;
        const QFontMetrics metrics(box->font());
        // From narrow (every row under its label) to wide (the long label beside its field too).
        const int wide = metrics.horizontalAdvance(longLabel) + 480;
        int shortened = 0, whole = 0;
        for (int width = 200; width <= wide; width += 7) {
            page.resize(width, 400);
            settleWrapping();
            const std::string where = std::string(c.what) + " at " + std::to_string(width) + ": box "
                                      + std::to_string(box->width()) + " at " + std::to_string(box->x());
            for (int i = 0; i < box->count(); ++i) {
                const QString name = box->itemText(i);
                if (name != longName)
                    EXPECT_LE(metrics.horizontalAdvance(name), choiceRoom(*box)) << where << " " << name.toStdString();
            }
            if (box->findText(longName) >= 0) {
                box->setCurrentText(longName);
                settleWrapping();
                // Shortened only where the box has less room than the name: then its tip holds it.
                if (metrics.horizontalAdvance(longName) > choiceRoom(*box)) {
                    EXPECT_EQ(box->toolTip(), longName) << where;
                    ++shortened;
                } else {
                    EXPECT_TRUE(box->toolTip().isEmpty()) << where;
                    ++whole;
                }
                box->setCurrentIndex(0);
            }
        }
        // The long name was met both ways: shortened on the narrow page, whole on the wide one.
        if (box->findText(longName) >= 0) {
            EXPECT_GT(shortened, 0) << c.what;
            EXPECT_GT(whole, 0) << c.what;
        }
    }
}

// The form's other rows get wider after the names are listed (a language change lengthens a
// label, a field gets more room), so that the form is as wide as the widest name anyway: the
// box of names takes that room too, and from then on its name is whole at every width of the
// form, beside its label or under it, though nothing of the box itself changed.
TEST(WrappingComboBox, ABoxOfNamesTakesTheRoomItsFormsOtherRowsGiveItLater)
{
    const QString name = QStringLiteral("Simulated Spectrometer");
    struct Case
    {
        const char *what;
        // The other row's field, then what widens it.
        int fieldBefore, fieldAfter;
        QString labelAfter;
    };
    const Case cases[] = {
        {"a wider field", 120, 300, QStringLiteral("Integration time:")},
        {"a longer label", 120, 120, QStringLiteral("Integration time of every spectrum, in the unit chosen beside it:")},
    };
    for (const Case &c : cases) {
        QWidget page;
        auto *form = new QFormLayout(&page);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        auto *box = new NoWheelComboBox(&page);
        box->setChoicesKeptWhole(true);
        form->addRow(QStringLiteral("Spectrometer:"), box);
        auto *other = new QLineEdit(&page);
        other->setMinimumWidth(c.fieldBefore);
        form->addRow(QStringLiteral("Integration time:"), other);
        page.resize(200, 300);
        page.show();
        settleWrapping();
        box->addItem(name);
        settleWrapping();
        const QFontMetrics metrics(box->font());
        // Narrower than the name, the other rows leave it less than it needs.
        page.resize(page.minimumSizeHint().width(), 300);
        settleWrapping();
        EXPECT_GT(metrics.horizontalAdvance(name), choiceRoom(*box)) << c.what << ": box " << box->width();
        EXPECT_EQ(box->toolTip(), name) << c.what;
        // The other row gets wider (a long label stands above its field and is as wide as it is).
        other->setMinimumWidth(c.fieldAfter);
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(other)))
            label->setText(c.labelAfter);
        settleWrapping();
        const int least = page.minimumSizeHint().width();
        int beside = 0;
        for (int width = least; width <= least + 400; width += 3) {
            page.resize(width, 300);
            settleWrapping();
            const std::string where = std::string(c.what) + " at " + std::to_string(width) + ": box "
                                      + std::to_string(box->width()) + " at " + std::to_string(box->x());
            EXPECT_LE(metrics.horizontalAdvance(name), choiceRoom(*box)) << where;
            EXPECT_TRUE(box->toolTip().isEmpty()) << where;
            if (box->x() > form->contentsMargins().left())
                ++beside;
        }
        // Both ways were met: under its label on the narrow form, beside it on the wide one.
        EXPECT_GT(beside, 0) << c.what;
    }
}

// A page held wider than its forms' rows make it (as the device page is): a name whose whole
// fits the form at the page's least width is whole at every width of the page, beside its label
// or under it, though the form's other fields are narrower than the name; a longer one is
// shortened where the form is narrower than it, its whole in the tip. Neither asks the page for
// more than its least width.
TEST(WrappingComboBox, ABoxOfNamesIsWholeAtEveryWidthOfAPageHeldWiderThanItsRows)
{
    struct Case
    {
        const char *what;
        QString name;
        bool wholeAtLeast;
    };
    const Case cases[] = {
        {"a laser's name", QStringLiteral("Manual Laser"), true},
        {"a name wider than the form", QStringLiteral("Simulated Spectrometer With A Long Serial Number"), false},
    };
    constexpr int PageLeast = 280;
    for (const Case &c : cases) {
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *group = new QGroupBox(QStringLiteral("Laser"), &page);
        auto *form = new QFormLayout(group);
        auto *box = new NoWheelComboBox(group);
        box->setChoicesKeptWhole(true);
        form->addRow(QStringLiteral("Laser:"), box);
        // A label wider than the box's lesser width leaves the box beside it little room.
        auto *wavelength = new QLineEdit(group);
        wavelength->setMinimumWidth(60);
        form->addRow(QStringLiteral("Centre wavelength (nm):"), wavelength);
        column->addWidget(group);
        column->addStretch();
        scrollPageContents(&page);
        page.setMinimumWidth(PageLeast);
        page.resize(PageLeast, 400);
        page.show();
        settleWrapping();
        auto *contents = page.findChild<PageScrollArea *>()->widget();
        // What the page gives its contents at its least width: the name takes no more.
        const int contentsAtLeast = contents->width();
        box->addItem(c.name);
        settleWrapping();
        const QFontMetrics metrics(box->font());
        const int needed = metrics.horizontalAdvance(c.name);
        int beside = 0, under = 0, shortened = 0;
        for (int width = PageLeast; width <= PageLeast + 420; width += 3) {
            page.resize(width, 400);
            settleWrapping();
            const std::string where = std::string(c.what) + " at " + std::to_string(width) + ": box "
                                      + std::to_string(box->width()) + " at " + std::to_string(box->x());
            EXPECT_LE(contents->minimumSizeHint().width(), contentsAtLeast) << where;
            if (c.wholeAtLeast || needed <= choiceRoom(*box)) {
                EXPECT_LE(needed, choiceRoom(*box)) << where;
                EXPECT_TRUE(box->toolTip().isEmpty()) << where;
            } else {
                EXPECT_EQ(box->toolTip(), c.name) << where;
                ++shortened;
            }
            ++(box->y() > form->labelForField(box)->geometry().bottom() ? under : beside);
        }
        // Both placements were met, and the long name shortened on the narrow page only.
        EXPECT_GT(beside, 0) << c.what;
        EXPECT_GT(under, 0) << c.what;
        EXPECT_EQ(shortened > 0, !c.wholeAtLeast) << c.what;
    }
}

TEST(WrappingHeaderView, ALongListFollowsItsWidthAndItsCellsWithEveryRowAsTallAsItsLines)
{
    // A library of many records: a narrower side breaks every name into more lines.
    QTableWidget table(600, 2);
    table.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Created")});
    for (int row = 0; row < table.rowCount(); ++row) {
        table.setItem(row, 0, new QTableWidgetItem(QStringLiteral("Polyethylene terephthalate film sample %1").arg(row)));
        table.setItem(row, 1, new QTableWidgetItem(QStringLiteral("2024-01-01 00:00:00")));
    }
    WrappingHeaderView *header = WrappingHeaderView::install(&table);
    header->setCellsWrap(true);
    header->setOperatorSizes(true);
    header->setFillsWidth(true);
    table.resize(420, 300);
    table.show();
    settleWrapping();
    settleWrapping();
    // Public in the base view, the table's own answer.
    const QAbstractItemView &view = table;
    const auto fitted = [&](int row) { return table.rowHeight(row) == view.sizeHintForRow(row); };
    const auto allFitted = [&] {
        for (int row = 0; row < table.rowCount(); ++row)
            if (!fitted(row))
                return false;
        return true;
    };
    ASSERT_TRUE(allFitted());
    const int wideRow = table.rowHeight(table.rowCount() - 1);

    // Narrower, in steps as a dragged splitter gives them: the rows in view follow each step.
    for (int width = 400; width >= 220; width -= 30) {
        table.resize(width, 300);
        settleWrapping();
        for (int row = table.rowAt(0); row >= 0 && table.rowViewportPosition(row) < table.viewport()->height(); ++row)
            ASSERT_TRUE(fitted(row)) << "row " << row << " at width " << width;
    }
    // Once the width holds still, every row of the list has its lines.
    EXPECT_TRUE(QTest::qWaitFor(allFitted, 30000));
    EXPECT_GT(table.rowHeight(table.rowCount() - 1), wideRow);

    // A cell that changes is measured again: a date with a longer text widens its column's share.
    table.resize(420, 300);
    settleWrapping();
    const int dateColumn = header->sectionSize(1);
    table.item(7, 1)->setText(QStringLiteral("2024-01-01 00:00:00 (imported from the handheld unit)"));
    settleWrapping();
    settleWrapping();
    EXPECT_GT(header->sectionSize(1), dateColumn);
    EXPECT_TRUE(QTest::qWaitFor(allFitted, 30000));
}
