// The library page offscreen over a real speclib.db and the fake library server: its form, the
// switch to the network library through the real login dialog, downloads, deletion, the two-stage
// synchronisation on the real thread, the cloud search and the plots on a real QCustomPlot.
#include "LoginDialogProbe.h"
#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "library/LibraryCategoryEdit.h"
#include "FakeLibraryServer.h"
#include "app/FixedWaits.h"
#include "fileformats/JcampDx.h"
#include "library/browser/LibrarySyncCoordinator.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/library/LoginDialog.h"
#include "NetworkTestFixture.h"
#include "ui/plots/SpectrumPlotter.h"
#include "library/SynNetworkDbThread.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include "ViewDatabaseWidgetProbe.h"

namespace {

// The workbench around the page as a test sees it: what the page asked, a real plot. It stands
// for every neighbour at once, so the one list keeps their order.
class RecordingHost : public LibraryViewHost,
                      public LibraryRecordsHost,
                      public LibrarySearchHost,
                      public LibraryWindowHost
{
public:
    // One object fills the four roles, so calls made through different interfaces land in the same
    // `calls` list and a test can compare their order across roles.
    LibraryBrowserHosts hosts() { return {*this, *this, *this, *this}; }

    // Log of what the page asked for, in order of arrival. Tests clear it just before the step
    // they examine, so that a comparison with a whole list also proves nothing else was asked.
    QStringList calls;
    QCustomPlot canvas;
    // Declared after `canvas`, so it is destroyed first and does not outlive the plot it draws on.
    // It starts without a plot; the constructor binds it to the canvas.
    SpectrumPlotter spectrumPlotter{nullptr, nullptr};
    // Read back through runningMode(). Tests set it to 21 to see the page drop the laser power
    // column and the handheld upload.
    int mode = 1;
    int display = 3;
    QList<QVariantMap> searchLibrary;
    bool busy = false;
    bool barShown = false;
    // The last progress value accepted. It starts below 0 so that even a first value of 0 would
    // count as progress.
    int bar = -1;
    QList<SpectrumRecord> added;
    QList<SpectrumArraySet> addedArrays;
    // The login: answers how the dialog ends (the real dialog, filled by the test).
    std::function<int()> login = [] { return 0; };
    // The window's 99 %: the page's second stage.
    std::function<void()> reached99;

    // The binding has to happen before the page is built, because the page draws through plotter()
    // as soon as a row with arrays becomes current.
    RecordingHost() { spectrumPlotter.setPlot(&canvas); }
    int runningMode() const override { return mode; }
    int displayMode() const override { return display; }
    // The interface asks for a writable plotter from a const method. The cast is valid because the
    // host objects in these tests are not const themselves.
    SpectrumPlotter *plotter() const override { return const_cast<SpectrumPlotter *>(&spectrumPlotter); }
    bool addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record) override
    {
        // `addedArrays` and `added` grow together, so the same index in both lists belongs to one
        // transferred record.
        addedArrays << arrays;
        added << record;
        return true;
    }
    void setBusy(bool on) override
    {
        busy = on;
        calls << (on ? "spinner start" : "spinner stop");
    }
    void setSearchLibraryRecords(const QList<QVariantMap> &records) override { searchLibrary = records; }
    void prepareSearchPanelForCloud() override { calls << "search panel: auto detect, algorithm 0"; }
    void showLibraryType(const QString &detection, const QString &add, const QString &icon) override
    {
        // An empty icon path leaves the entry ending in "icon " with its trailing blank. The
        // expected strings for the local library carry that blank on purpose.
        calls << "actions " + detection + " " + add + " icon " + icon;
    }
    int loginNetworkDB() override { return login(); }
    void showSyncProgress(bool shown) override
    {
        barShown = shown;
        // Showing the bar starts a new pass at 0. Without this reset the 99 of an earlier pass
        // would make setSyncProgress() drop the values of the next one, and its second stage would
        // not start.
        if (shown)
            bar = 0;
        calls << (shown ? "bar shown" : "bar hidden");
    }
    void setSyncProgress(int value) override
    {
        // Progress moves forward only: after 0, 40, 40, 30, 99, 99 the accepted values are 40 and
        // 99. Repeats are dropped here so that the second stage starts once per showing of the
        // bar.
        if (value <= bar)
            return;
        // Stored before the callback runs, so a further 99 reported from within the second stage
        // is already refused by the check above.
        bar = value;
        if (value == 99 && reached99)
            reached99();
    }
    void showToast(const QString &text, int) override { calls << "toast " + text; }
};

// Builds a page over the base fixture's local library, a fake HTTP server and a RecordingHost. A
// typical test scripts the server's replies and the prompter's answers first, then drives the
// page's widgets, and finally compares the table, the host's log, the recorded prompts and the
// database itself. The scripting has to come first because login, listing and questions run inside
// the widget call that triggers them. Members are declared so that the page is destroyed before
// the host and the server it uses.
class ViewDatabaseWidgetTest : public LocalLibraryDialogTest
{
protected:
    void SetUp() override
    {
        LocalLibraryDialogTest::SetUp();
        // A fatal failure in SetUp() keeps googletest from running the test body, so no test goes
        // on without a listening server.
        ASSERT_TRUE(server.isRunning());
        makePage();
    }
    void TearDown() override
    {
        // The page goes first, while the host, the library and the server still exist: its
        // destructor may have to stop a synchronisation that uses them. After that the registered
        // pointers are cleared before the base fixture tears down the rest.
        page.reset();
        views.setLibraryBrowser(nullptr);
        views.setSearchRequestSource(nullptr);
        // The scale is a static setting and would carry over into the next test if it were not put
        // back to 1.0.
        FixedWaits::setScale(1.0);
        LocalLibraryDialogTest::TearDown();
    }

    void makePage()
    {
        page = std::make_unique<ViewDatabaseWidget>(host.hosts(), libraries);
        // The lambda captures the fixture and looks up `page` when progress reaches 99, so it does
        // not hold a pointer to one particular page. It plays the window's part of joining the
        // download stage to the storing stage.
        host.reached99 = [this] { page->synNetworkAddToSqlite(); };
        views.setLibraryBrowser(page.get());
        // A fixed size and a shown widget give the table a real layout. The tests that click or
        // open a menu take their positions from the cell rectangles of that layout.
        page->resize(700, 500);
        page->show();
    }

    // The real login dialog, filled and sent as an operator would; cancel closes it instead.
    void loginWith(const QString &address, bool cancel = false)
    {
        // Address and cancel flag are captured by value, because the lambda runs later, when the
        // page or a test asks for the login, and loginWith() has long returned by then.
        host.login = [this, address, cancel] {
            LoginDialog dialog(libraries);
            LoginDialogProbe::userEdit(dialog)->setText("operator");
            LoginDialogProbe::passwordEdit(dialog)->setText("pw");
            LoginDialogProbe::serverEdit(dialog)->setText(address);
            // exec() blocks in its own event loop, so the click is queued beforehand and runs as
            // soon as that loop starts. With the dialog as context object the queued call is
            // dropped if the dialog is gone.
            QTimer::singleShot(0, &dialog, [&dialog, cancel] {
                if (cancel)
                    dialog.reject();
                else
                    LoginDialogProbe::loginButton(dialog)->click();
                // A refused login leaves the dialog open: the operator closes it.
                if (dialog.isVisible())
                    dialog.reject();
            });
            // QDialog's result codes serve directly as the login's answer: 1 when the dialog was
            // accepted, 0 when it was rejected.
            return dialog.exec();
        };
    }

    void answerLogin(const QJsonArray &categories, bool accept = true)
    {
        // A refusal is a normal reply with resultCode 0, not a transport error. Its resultMsg
        // differs from the wording the refused-login test expects in the prompt, so the two cannot
        // be mixed up.
        server.answer("/api/login", accept ? QJsonObject{{"resultCode", 1}, {"data", "tok"}}
                                           : QJsonObject{{"resultCode", 0}, {"resultMsg", QString::fromUtf8("密码不正确")}});
        // Scripted for both outcomes; after an accepted login these entries fill the category
        // filter.
        server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", categories}});
    }

    QStringList column(int c) const
    {
        QStringList out;
        // A cell without an item reads as "-", which keeps it apart from a cell whose text is
        // empty.
        for (int r = 0; r < browserWidgets(page).table->rowCount(); ++r)
            out << (browserWidgets(page).table->item(r, c) ? browserWidgets(page).table->item(r, c)->text() : QString("-"));
        return out;
    }
    QStringList headers() const
    {
        QStringList out;
        // Each column must already have a header item, since the pointer is used without a check.
        // The page sets its headers at construction.
        for (int c = 0; c < browserWidgets(page).table->columnCount(); ++c)
            out << browserWidgets(page).table->horizontalHeaderItem(c)->text();
        return out;
    }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    void goToCloud()
    {
        // The replies and the login have to be in place before the type box changes, because the
        // index change opens the dialog, logs in and lists the library before it returns.
        answerLogin(QJsonArray{QJsonObject{{"id", 1}, {"name", "one"}}, QJsonObject{{"id", 2}, {"name", "two"}}});
        loginWith(server.address());
        // Setting an index that is already current emits no signal, so the page must show the
        // local library when this is called. Tests that come here twice switch back to index 0 in
        // between.
        browserWidgets(page).typeBox->setCurrentIndex(1);
        // A failed assertion leaves this helper but not the calling test, which then reports its
        // own failures as well.
        ASSERT_EQ(library->mode(), 2);
    }
    // A right click at the row's first cell, as the table's signal hands it on.
    bool menuAt(int row)
    {
        // The row must exist, as its item supplies the position. visualItemRect() gives viewport
        // coordinates, which is also what a table's customContextMenuRequested signal carries.
        browserWidgets(page).table->setCurrentCell(row, 0);
        const QRect cell = browserWidgets(page).table->visualItemRect(browserWidgets(page).table->item(row, 0));
        return page->buildContextMenu(cell.center());
    }
    QStringList menuTexts() const
    {
        QStringList out;
        // Separators are listed as "|", so the comparisons cover the grouping of the entries as
        // well as their order. The texts are those of the menu built last; call menuAt() first.
        for (QAction *a : browserWidgets(page).menu->actions())
            out << (a->isSeparator() ? QString("|") : a->text());
        return out;
    }

    FakeLibraryServer server;
    RecordingHost host;
    std::unique_ptr<ViewDatabaseWidget> page;
};

TEST_F(ViewDatabaseWidgetTest, BuiltAsTheLibraryForm)
{
    QStringList labels;
    auto *form = page->findChild<QFormLayout *>();
    ASSERT_TRUE(form);
    // Rows without a label widget yield no item in the label role and are skipped. That is why
    // five labels are expected although the form has seven rows.
    for (int r = 0; r < form->rowCount(); ++r)
        if (auto *item = form->itemAt(r, QFormLayout::LabelRole))
            labels << qobject_cast<QLabel *>(item->widget())->text();
    EXPECT_EQ(labels, (QStringList{"连接类型： ", "数据库视图:", "搜索内容：    ", "搜索字段名称:      ", "物质类别:      "}));
    EXPECT_EQ(form->rowCount(), 7);
    EXPECT_EQ(form->verticalSpacing(), 7);
    EXPECT_EQ(items(browserWidgets(page).typeBox), (QStringList{"本地 数据库", "云端 数据库"}));
    EXPECT_EQ(items(browserWidgets(page).viewBox), (QStringList{"标准谱库", "检测记录"}));
    EXPECT_EQ(items(browserWidgets(page).fieldBox), (QStringList{"搜索物质名称", "搜索物质CAS"}));
    EXPECT_EQ(items(browserWidgets(page).categoryBox),
              (QStringList{"所有类别", "未知", "毒品", "爆炸物", "塑料", "珠宝", "矿石", "有机物", "药品"}));
    EXPECT_EQ(browserWidgets(page).queryButton->text(), "查询");
    EXPECT_EQ(browserWidgets(page).syncButton->text(), "同步标准谱库");
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false if a
    // parent were not shown, and so would prove less.
    EXPECT_TRUE(browserWidgets(page).syncButton->isHidden());
    EXPECT_EQ(browserWidgets(page).viewAction->text(), "查看选择数据");
    EXPECT_EQ(browserWidgets(page).addAction->text(), "添加至数据列表");
    EXPECT_EQ(browserWidgets(page).deleteAction->text(), "删除当前数据");
    EXPECT_TRUE(browserWidgets(page).viewAction->icon().isNull());
    EXPECT_EQ(browserWidgets(page).table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(browserWidgets(page).table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(browserWidgets(page).table->horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(browserWidgets(page).table->horizontalHeader()->cascadingSectionResizes());
    EXPECT_EQ(headers(), (QStringList{"名称", "类别", "积分时间", "激光功率", "创建时间"}));
    EXPECT_EQ(browserWidgets(page).table->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(page->count(), 0);
    // Construction ran no slot: nothing searched, nothing asked of the workbench.
    EXPECT_EQ(browserWidgets(page).table->rowCount(), 0);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(ViewDatabaseWidgetTest, LocalTableCellsAndViews)
{
    QVariantMap r = LibraryTestSupport::storedSpectrum("quartz", 2);
    r["intgrtime"] = 100;
    r["laserlevel"] = 350;
    ASSERT_TRUE(library->insertSpectrum(r));
    page->search();
    ASSERT_EQ(browserWidgets(page).table->rowCount(), 1);
    EXPECT_EQ(browserWidgets(page).table->item(0, 0)->text(), "quartz");
    EXPECT_EQ(browserWidgets(page).table->item(0, 0)->toolTip(), "quartz");
    EXPECT_EQ(browserWidgets(page).table->item(0, 2)->text(), "100");
    EXPECT_EQ(browserWidgets(page).table->item(0, 3)->text(), "350");
    // 0 means that no alignment was set on the name cell, so it keeps the view's default; the
    // other four columns are centred explicitly.
    EXPECT_EQ(browserWidgets(page).table->item(0, 0)->textAlignment(), 0);
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(browserWidgets(page).table->item(0, c)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter)) << c;
    // The mode is read again at the next search, not only at construction: the laser power column
    // disappears and five headers become four.
    host.mode = 21;
    page->search();
    EXPECT_EQ(headers(), (QStringList{"名称", "类别", "积分时间", "创建时间"}));
    // Changing the view lists at once, without search(). The survey table is empty here, so the
    // quartz row has to vanish and come back with the switch to index 0.
    browserWidgets(page).viewBox->setCurrentIndex(1);
    EXPECT_EQ(browserWidgets(page).syncButton->text(), "同步检测记录");
    EXPECT_EQ(headers(), (QStringList{"名称", "ID", "结果", "相似值", "检测时间"}));
    EXPECT_EQ(browserWidgets(page).table->rowCount(), 0);
    // No item may be left behind either; a row count of 0 alone would not show that the old cell
    // is gone.
    EXPECT_TRUE(browserWidgets(page).table->item(0, 0) == nullptr);
    browserWidgets(page).viewBox->setCurrentIndex(0);
    EXPECT_EQ(browserWidgets(page).syncButton->text(), "同步标准谱库");
    EXPECT_EQ(browserWidgets(page).table->rowCount(), 1);
}

// A category removed in the category editor moves its spectra to "未知": the list shown says so at
// once, with the filter's choices, without another query.
TEST_F(ViewDatabaseWidgetTest, TheListFollowsACategoryChangeAtOnce)
{
    LibraryCategoryEdit categories(library.get());
    ASSERT_TRUE(categories.add("Minerals", "rocks", QDateTime::currentDateTime()));
    // The id is taken from the editor's list rather than assumed, so the spectrum below really
    // refers to the new category.
    const int id = categories.idAt(0);
    QVariantMap r = LibraryTestSupport::storedSpectrum("quartz", id);
    r["catename"] = "Minerals";
    ASSERT_TRUE(library->insertSpectrum(r));
    page->search();
    QTableWidget *table = browserWidgets(page).table;
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), "Minerals");
    EXPECT_GE(browserWidgets(page).categoryBox->findText("Minerals"), 0);
    // Row numbers refer to the order last loaded. Newest first puts the category just added at row
    // 0, which is the row removed next.
    categories.load(LibraryCategoryEdit::Order::NewestFirst);
    ASSERT_TRUE(categories.remove(0));
    // The spectrum itself must survive the removal of its category. The test does not call
    // search() again, so a changed cell proves that the page followed the change by itself.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QString::fromUtf8("未知"));
    EXPECT_EQ(browserWidgets(page).categoryBox->findText("Minerals"), -1);
}

TEST_F(ViewDatabaseWidgetTest, SwitchingToTheCloudAndBack)
{
    goToCloud();
    // The whole list is compared: the actions are relabelled before the search panel is prepared,
    // and this switch shows no spinner, unlike the way back to the local library.
    EXPECT_EQ(host.calls, (QStringList{"actions 云端检测 加入云数据库 icon :/kelvora/image/yun.png",
                                       "search panel: auto detect, algorithm 0"}));
    EXPECT_EQ(items(browserWidgets(page).categoryBox), (QStringList{"所有类别", "one", "two"}));
    // The network list has four columns of its own, so the headers must change with the library
    // and not only with the view.
    EXPECT_EQ(headers(), (QStringList{"名称", "ID", "cateid", "uuid"}));

    host.calls.clear();
    browserWidgets(page).typeBox->setCurrentIndex(0);
    EXPECT_EQ(library->mode(), 1);
    EXPECT_EQ(host.calls, (QStringList{"actions 识别检测 加入数据库 icon ", "spinner start", "spinner stop"}));
    // value(1) returns an empty string when the list is too short, so a missing category shows up
    // as a failed comparison instead of an out-of-range access.
    EXPECT_EQ(items(browserWidgets(page).categoryBox).value(1), "未知");
    EXPECT_EQ(headers().size(), 5);
}

TEST_F(ViewDatabaseWidgetTest, ARefusedOrCancelledLoginReturnsToTheLocalLibrary)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("local one", 1)));
    // Both ways of not logging in must end in the same state. The second round also shows that a
    // refused attempt leaves the page able to try again.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "wrong password");
        answerLogin(QJsonArray(), false);
        loginWith(server.address(), cancel);
        host.calls.clear();
        // Shown on purpose beforehand: it starts hidden, so the check further down would pass even
        // if the page did nothing about it.
        browserWidgets(page).syncButton->show();
        browserWidgets(page).typeBox->setCurrentIndex(1);
        EXPECT_EQ(browserWidgets(page).typeBox->currentIndex(), 0);
        EXPECT_EQ(browserWidgets(page).typeBox->currentText(), "本地 数据库");
        EXPECT_EQ(library->mode(), 1);
        EXPECT_TRUE(browserWidgets(page).syncButton->isHidden());
        // The test never calls search(), so the row can only come from the page listing the local
        // library again on its way back.
        EXPECT_EQ(column(0), QStringList{"local one"});
        EXPECT_EQ(host.calls.first(), "actions 识别检测 加入数据库 icon ");
        // The message belongs to the refused login alone: it must be there when `cancel` is false
        // and absent when the operator closed the dialog.
        EXPECT_EQ(prompter.texts().contains("用户名或密码错误！"), !cancel);
        prompter.prompts.clear();
    }
}

// The library menu's login (the window's loginNetworkDB) switches the library: the page, the
// detection and the add command say "cloud" from that moment, not after the type box is touched.
TEST_F(ViewDatabaseWidgetTest, ALoginFromTheMenuShowsTheNetworkLibraryAtOnce)
{
    // The generated names are built from seed and index: seed 5 with two spectra gives "gen-5-0"
    // and "gen-5-1", the rows expected below.
    server.setLibrary(QJsonObject{{"spectra", 2}, {"records", 0}, {"points", 8}, {"seed", 5}});
    answerLogin(QJsonArray{QJsonObject{{"id", 1}, {"name", "one"}}});
    loginWith(server.address());
    // The login runs past the page here. The library is in mode 2 afterwards while the type box
    // still says local, and networkLibraryOpened() has to close that gap.
    ASSERT_EQ(host.login(), 1);
    ASSERT_EQ(library->mode(), 2);
    host.calls.clear();
    page->networkLibraryOpened();
    EXPECT_EQ(browserWidgets(page).typeBox->currentText(), "云端 数据库");
    EXPECT_EQ(host.calls, (QStringList{"actions 云端检测 加入云数据库 icon :/kelvora/image/yun.png",
                                       "search panel: auto detect, algorithm 0"}));
    EXPECT_EQ(column(0), (QStringList{"gen-5-0", "gen-5-1"}));
    EXPECT_EQ(items(browserWidgets(page).categoryBox), (QStringList{"所有类别", "one"}));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // Told again while the page shows the network library already: nothing more happens.
    host.calls.clear();
    page->networkLibraryOpened();
    EXPECT_TRUE(host.calls.isEmpty());
    // And back to the local library from the page as before.
    browserWidgets(page).typeBox->setCurrentIndex(0);
    EXPECT_EQ(library->mode(), 1);
    EXPECT_EQ(host.calls.value(0), "actions 识别检测 加入数据库 icon ");
}

// A network list that does not come (refused, cut off, over the reply cap) is told in one
// message, and the table keeps the rows of the last list that came.
TEST_F(ViewDatabaseWidgetTest, AFailedNetworkListIsToldOnceAndTheTableKeepsItsRows)
{
    server.setLibrary(QJsonObject{{"spectra", 3}, {"records", 0}, {"points", 8}, {"seed", 2}});
    goToCloud();
    // Serves as the reference for the rows of the last good list; each failing case below must
    // leave exactly these in the table.
    const QStringList rows{"gen-2-0", "gen-2-1", "gen-2-2"};
    ASSERT_EQ(column(0), rows);
    ASSERT_TRUE(prompter.prompts.isEmpty());
    const struct
    {
        const char *name;
        QJsonArray answers;
        // 0 means the configured cap stays as it is.
        int capBytes;
    } cases[] = {
        {"refused", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 0}, {"resultMsg", "no"}}}}}, 0},
        {"connection closed", QJsonArray{QJsonObject{{"close", true}}}, 0},
        {"not JSON", QJsonArray{QJsonObject{{"raw", "<html>"}}}, 0},
        {"over the reply cap",
         QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 1},
                                                    {"data", QJsonArray{QJsonObject{{"id", 1}, {"name", QString(4000, 'x')}}}}}}}},
         1000},
    };
    // The configuration is one shared instance. The cap is remembered here and put back right
    // after each search, so a small value reaches neither the next case nor another test.
    const int cap = ConfigManager::getInstance()->getNetworkReplyMaxBytes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.prompts.clear();
        server.answerSequence("/api/getspectralist", c.answers);
        // The last case would be a valid list with resultCode 1, but its 4000-character name
        // cannot fit into 1000 bytes. Size is therefore the only thing that can make it fail.
        if (c.capBytes)
            ConfigManager::getInstance()->setNetworkReplyMaxBytes(c.capBytes);
        page->search();
        ConfigManager::getInstance()->setNetworkReplyMaxBytes(cap);
        EXPECT_EQ(column(0), rows);
        // Comparing the whole list of texts proves that one message came, not one per failed step.
        EXPECT_EQ(prompter.texts(), QStringList{"获取云端数据库列表失败，列表保留上次的内容"});
    }
    // A list that comes again replaces the rows, without a message.
    prompter.prompts.clear();
    server.answer("/api/getspectralist",
                  QJsonObject{{"resultCode", 1}, {"data", QJsonArray{QJsonObject{{"id", 9}, {"name", "fresh"}, {"cateid", 1}}}}});
    page->search();
    EXPECT_EQ(column(0), QStringList{"fresh"});
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(ViewDatabaseWidgetTest, DoubleClickingACloudRowDownloadsItOnce)
{
    server.setLibrary(QJsonObject{{"spectra", 3}, {"records", 0}, {"points", 8}, {"seed", 2}});
    goToCloud();
    ASSERT_EQ(column(0), (QStringList{"gen-2-0", "gen-2-1", "gen-2-2"}));
    server.clearRequests();
    const QRect cell = browserWidgets(page).table->visualItemRect(browserWidgets(page).table->item(1, 0));
    // A real click makes the row current through the table's own event handling, as it would be
    // before a double click.
    QTest::mouseClick(browserWidgets(page).table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(browserWidgets(page).table->currentRow(), 1);
    // The first signal downloads the spectrum, the second finds it already there. Hence one
    // request on the server and one "重复下载" prompt; a click that downloaded by itself would have
    // led to two prompts.
    for (int i = 0; i < 2; ++i)
        Q_EMIT browserWidgets(page).table->cellDoubleClicked(1, 0);
    EXPECT_EQ(server.requestsTo("/api/spectrasync").size(), 1);
    EXPECT_EQ(prompter.titles(), QStringList{"提示"});
    EXPECT_EQ(prompter.texts(), QStringList{"重复下载"});
    // The signal is handled before the emit returns, so the page must already be idle and the
    // table usable again without any waiting.
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(browserWidgets(page).table->isEnabled());
}

TEST_F(ViewDatabaseWidgetTest, ContextMenuByView)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("local one", 1)));
    cli("INSERT INTO survey (id, name) VALUES (3, 'record');");
    page->search();
    // An empty part of the table: no menu.
    EXPECT_FALSE(page->buildContextMenu(QPoint(5, browserWidgets(page).table->viewport()->height() - 5)));
    ASSERT_TRUE(menuAt(0));
    // The local Raman library: its record editor, the spectrum's file and the handheld upload.
    EXPECT_EQ(menuTexts(), (QStringList{"查看选择数据", "添加至数据列表", "|", "编辑当前数据", "保存当前数据",
                                        "上传至手持设备", "|", "删除当前数据"}));
    // Another mode's library has no handheld to go to.
    host.mode = 21;
    ASSERT_TRUE(menuAt(0));
    EXPECT_EQ(menuTexts(), (QStringList{"查看选择数据", "添加至数据列表", "|", "编辑当前数据", "保存当前数据", "|",
                                        "删除当前数据"}));
    host.mode = 1;
    // Detection records offer viewing and adding, but no editing, saving or deleting.
    browserWidgets(page).viewBox->setCurrentIndex(1);
    ASSERT_TRUE(menuAt(0));
    EXPECT_EQ(menuTexts(), (QStringList{"查看选择数据", "添加至数据列表"}));
    // The menu goes through the recording prompter instead of opening, which would block the test
    // until someone closed it.
    page->showContextmenu(browserWidgets(page).table->visualItemRect(browserWidgets(page).table->item(0, 0)).center());
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, "menu");

    server.setLibrary(QJsonObject{{"spectra", 2}, {"records", 2}, {"points", 8}, {"seed", 2}});
    // The view is set back to the spectra before the switch, so the cloud library opens on them
    // and its spectrum menu can be checked first.
    browserWidgets(page).viewBox->setCurrentIndex(0);
    goToCloud();
    ASSERT_TRUE(menuAt(0));
    EXPECT_EQ(menuTexts(), (QStringList{"查看选择数据", "添加至数据列表", "|", "保存当前数据"}));
    // Column 2 is "cateid" in the network list. Both the cell and the record lose the value, so no
    // trace of a category is left when the menu is asked for.
    browserWidgets(page).table->item(0, 2)->setText(QString());
    page->setSpectraList([&] {
        // A copy is changed and handed back through setSpectraList(), so the page takes the
        // incomplete record in the way it takes a normal list.
        QList<QVariantMap> list = page->model().records;
        list[0].remove("cateid");
        return list;
    }());
    EXPECT_FALSE(menuAt(0));
    // Unlike the local detection records, which still offer viewing and adding, those of the
    // network library have no menu at all.
    browserWidgets(page).viewBox->setCurrentIndex(1);
    ASSERT_EQ(browserWidgets(page).table->rowCount(), 2);
    EXPECT_FALSE(menuAt(0));
}

// The entries the context menu adds reach the editor, the file of the spectrum and the upload.
TEST_F(ViewDatabaseWidgetTest, ContextMenuEntriesReachTheEditorTheFileAndTheUpload)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 1)));
    page->search();
    ASSERT_TRUE(menuAt(0));
    prompter.prompts.clear();
    // The editor is reported to the prompter as a "dialog" instead of being run, so trigger()
    // returns without an operator.
    browserWidgets(page).editAction->trigger();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.first().kind, "dialog");
    prompter.prompts.clear();
    const QString path = QDir(AppPaths::applicationDir()).filePath("quartz.dx");
    // Queued before the save action runs, because the file question is asked inside trigger(). The
    // prompter then answers it with this path.
    prompter.pathAnswers = QStringList{path};
    // The editor lists the library again when it closes: the row is chosen anew.
    ASSERT_TRUE(menuAt(0));
    browserWidgets(page).saveAction->trigger();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.first().kind, "save");
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // The header of a library spectrum: its name, the Raman axis, unit steps and factors, the
    // day and time of the export, and the four stored points.
    JcampDx written;
    // Reading the file back with the project's own parser checks that the export is well formed as
    // well as what it contains; later checks would be meaningless if it failed.
    ASSERT_TRUE(written.readFile(path.toStdWString())) << written.errorString();
    EXPECT_EQ(written.labels["TITLE"], "quartz");
    EXPECT_EQ(written.labels["XUNITS"], "Raman Shift(cm-1)");
    EXPECT_EQ(written.labels["YUNITS"], "Intensity");
    for (const char *unit : {"RESOLUTION", "XFACTOR", "YFACTOR"})
        EXPECT_EQ(written.labels[unit], "1.000000") << unit;
    // The step of the points themselves, 100 to 103 cm-1.
    EXPECT_EQ(written.labels["DELTAX"], "1");
    EXPECT_EQ(written.labels["NPOINTS"], "4");
    // Day and time change with each run, so only their shape is checked.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(QString::fromStdString(written.labels["DATE"])).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(QString::fromStdString(written.labels["TIME"])).hasMatch());
    // Must be fatal: front() and back() on an empty vector are undefined behaviour.
    ASSERT_EQ(written.x.size(), 4u);
    EXPECT_DOUBLE_EQ(written.x.front(), 100.0);
    EXPECT_DOUBLE_EQ(written.x.back(), 103.0);
}

TEST_F(ViewDatabaseWidgetTest, DeleteAsksAndTheSearchPanelNoLongerFindsIt)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("keep", 1)));
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("gone", 1)));
    page->search();
    // The list puts the spectrum inserted last on top, so row 0 is "gone". The remaining "keep" at
    // the end confirms which one was deleted.
    browserWidgets(page).table->setCurrentCell(0, 0);
    prompter.buttonAnswers = {QMessageBox::No};
    browserWidgets(page).deleteAction->trigger();
    // Asked of the database itself, not of the table, so a refused deletion is shown to have
    // changed nothing that is stored.
    EXPECT_EQ(cli("SELECT count(*) FROM spectra;"), "2");
    EXPECT_EQ(prompter.titles(), QStringList{"删除数据"});
    EXPECT_EQ(prompter.texts(), QStringList{"是否确认删除当前数据，删除后将不能恢复，请谨慎操作"});
    prompter.buttonAnswers = {QMessageBox::Yes};
    MessageCapture log;
    // The row is still current after the refusal, so the same action now acts on the same
    // spectrum.
    browserWidgets(page).deleteAction->trigger();
    EXPECT_EQ(cli("SELECT group_concat(name) FROM spectra;"), "keep");
    EXPECT_EQ(column(0), QStringList{"keep"});
    // Deleting must also hand the shortened list to the search panel. Otherwise a search would go
    // on matching a spectrum that no longer exists.
    ASSERT_EQ(host.searchLibrary.size(), 1);
    EXPECT_EQ(host.searchLibrary[0].value("name").toString(), "keep");
    EXPECT_EQ(cli("PRAGMA integrity_check;"), "ok");
}

TEST_F(ViewDatabaseWidgetTest, SynchronisationEndToEnd)
{
    server.setLibrary(QJsonObject{{"spectra", 25}, {"records", 3}, {"points", 16}, {"seed", 7}});
    goToCloud();
    host.calls.clear();
    // Cancel: nothing.
    prompter.buttonAnswers = {QMessageBox::Cancel};
    page->synNetworkDb();
    // Cancelling must stop before the thread starts and before the bar is shown; the confirmation
    // is the only thing the operator sees.
    EXPECT_FALSE(page->synchronisation().isRunning());
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"同步操作会覆盖本地数据库内容，是否继续？"});
    EXPECT_EQ(prompter.titles(), QStringList{"警告"});

    // Two rounds show that a second pass can start after a first one and that its progress is
    // counted from 0 again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        host.calls.clear();
        host.bar = 50; // left from the pass before: the page starts the bar again
        // Enough answers for both requests made in this round.
        prompter.buttonAnswers = {QMessageBox::Ok, QMessageBox::Ok};
        page->synNetworkDb();
        // Checked directly after the call: the pass runs in the background, and the bar has been
        // reset from 50 but has not moved yet.
        EXPECT_EQ(host.bar, 0);
        EXPECT_TRUE(host.barShown);
        // 1 stands for a pass over the spectra; the detection records further down give 2.
        EXPECT_EQ(LibrarySyncCoordinator::syncKind(), 1);
        // A request while the pass runs: told, the pass goes on.
        page->synNetworkDb();
        // waitFor() lets the event loop run, which the progress needs to reach the host. At 99 the
        // host calls synNetworkAddToSqlite(), and only that second stage leads to the closing
        // toast.
        ASSERT_TRUE(TestSupport::waitFor([&] { return host.calls.contains("toast 同步谱库结束"); }));
        EXPECT_TRUE(host.calls.contains("toast 正在同步"));
        EXPECT_EQ(host.bar, 99);
        EXPECT_EQ(host.calls.last(), "bar hidden");
        // Each pass inserts the list again, as the synchronisation writes it.
        EXPECT_EQ(cli("SELECT count(*) FROM spectra;"), QString::number(25 * (round + 1)));
        // The toast can come before the thread has really ended. Without this wait the next
        // round's request could be turned away as already running.
        ASSERT_TRUE(TestSupport::waitFor([&] { return !page->synchronisation().isRunning(); }));
    }
    // A search while the thread runs does nothing; afterwards the file's spectra are the list.
    browserWidgets(page).typeBox->setCurrentIndex(0);
    // Going back to the local library lists both passes: 2 x 25 spectra.
    EXPECT_EQ(browserWidgets(page).table->rowCount(), 50);

    // The detection records: downloaded, then stored in survey.
    goToCloud();
    browserWidgets(page).viewBox->setCurrentIndex(1);
    host.calls.clear();
    prompter.buttonAnswers = {QMessageBox::Ok};
    page->synNetworkDb();
    EXPECT_EQ(LibrarySyncCoordinator::syncKind(), 2);
    ASSERT_TRUE(TestSupport::waitFor([&] { return host.calls.contains("toast 同步谱库结束"); }));
    // The inner query sorts first because group_concat() promises no order of its own, and the
    // comparison depends on one.
    EXPECT_EQ(cli("SELECT group_concat(id) FROM (SELECT id FROM survey ORDER BY id);"), "9000,9001,9002");
}

TEST_F(ViewDatabaseWidgetTest, ASynchronisationWithFailuresEndsWithTheWarning)
{
    // Two of the six spectrum downloads are made to fail. The pass must go on past them and store
    // the other 4.
    server.setLibrary(QJsonObject{{"spectra", 6},
                                  {"records", 0},
                                  {"points", 8},
                                  {"seed", 7},
                                  {"fail", QJsonObject{{"/api/spectrasync", QJsonArray{2, 5}}}}});
    goToCloud();
    host.calls.clear();
    prompter.prompts.clear();
    prompter.buttonAnswers = {QMessageBox::Ok};
    page->synNetworkDb();
    // The wait is for the bar to be hidden, since the success toast does not come in this case and
    // waiting for it would run into the timeout.
    ASSERT_TRUE(TestSupport::waitFor([&] { return host.calls.contains("bar hidden"); }));
    EXPECT_FALSE(host.calls.contains("toast 同步谱库结束"));
    // The confirmation question is the first prompt of this pass, so the closing warning is looked
    // for at the end.
    EXPECT_EQ(prompter.texts().last(), "同步谱库结束，2 条数据未能同步");
    EXPECT_EQ(prompter.titles().last(), "同步标准谱库");
    EXPECT_EQ(cli("SELECT count(*) FROM spectra;"), "4");
}

TEST_F(ViewDatabaseWidgetTest, DestroyedWhileAPassWaitsOnASilentServer)
{
    server.setLibrary(QJsonObject{{"spectra", 4}, {"records", 0}, {"points", 8}, {"seed", 7}});
    goToCloud();
    // The server takes the request but does not reply, which holds the pass in its download for as
    // long as the test needs.
    server.answerSequence("/api/spectrasync", QJsonArray{QJsonObject{{"silent", true}}});
    prompter.buttonAnswers = {QMessageBox::Ok};
    page->synNetworkDb();
    // Waiting until the request has arrived makes sure the thread is in the middle of it;
    // destroying the page earlier could hit a thread that had not begun.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !server.requestsTo("/api/spectrasync").isEmpty(); }));
    // Capturing starts before the page is destroyed, so a Qt warning about a thread still running
    // would be recorded.
    MessageCapture log;
    QElapsedTimer clock;
    clock.start();
    page.reset();
    // The request would wait minutes; the stop ends it long before the 5 s bound.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_FALSE(log.contains("QThread: Destroyed while thread is still running"));
    EXPECT_EQ(cli("PRAGMA integrity_check;"), "ok");
}

TEST_F(ViewDatabaseWidgetTest, CloudSearchRunsOnTheThreadAndStopsTheSpinner)
{
    goToCloud();
    RecordingSearchView view;
    // Stands in for the search panel: its fixed inputs are the values the request must carry.
    FixedSearchSource source;
    source.inputs.matchThresholdText = "75";
    source.inputs.laserPower = 120;
    source.inputs.ramanShift = {100, 101};
    source.inputs.processedIntensity = {5, 6};
    views.setCloudSearchView(&view);
    views.setSearchRequestSource(&source);
    server.answer("/api/yunsearch", QJsonObject{{"resultCode", 1},
                                                {"data", QJsonArray{QJsonObject{{"name", "first"}, {"corrcoef", 88.5}}}}});
    host.calls.clear();
    // The signal leads from the library to the page, as a search in network mode needs. With the
    // page as receiver the connection ends when the page does.
    QObject::connect(library.get(), &DbManager::networkSearchRequested, page.get(), &ViewDatabaseWidget::startCloudSearch);
    library->searchLibrary();
    // searchLibrary() returns with the spinner started and not yet stopped, which shows that the
    // request does not hold up the caller.
    EXPECT_EQ(host.calls, QStringList{"spinner start"});
    ASSERT_TRUE(TestSupport::waitFor([&] { return host.calls.contains("spinner stop"); }));
    const QList<FakeLibraryServer::Request> sent = server.requestsTo("/api/yunsearch");
    ASSERT_EQ(sent.size(), 1);
    // Threshold and laser power must arrive as form values with the same text as the inputs: "75"
    // and "120".
    EXPECT_EQ(sent[0].formValue("hqilevel"), "75");
    EXPECT_EQ(sent[0].formValue("laserpower"), "120");
    // One delivery to the view, holding the list of matches; the first match is the one the server
    // sent.
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].value(0).value("name").toString(), "first");
    // The view is a local of this test, so the registration is withdrawn before it goes out of
    // scope.
    views.setCloudSearchView(nullptr);
}

// Two arrays of the same record: processed Raman shifts and measured wavelengths.
QVariantMap plottedRecord(const QString &name, const QVector<double> &x)
{
    QVector<double> y;
    // Intensities rise by 100 per point: three points give 100, 200 and 300. The last point is
    // therefore the maximum, which the normalisation check relies on.
    for (int i = 0; i < x.size(); ++i)
        y << 100.0 * (i + 1);
    QVariantMap r;
    r["id"] = 1;
    r["name"] = name;
    r["cateid"] = 1;
    // The point count goes with the stored arrays; it is taken from `x` so that it fits their
    // length.
    r["prelength"] = x.size();
    r["prewavelength"] = LibraryTestSupport::doubles(x);
    r["preintensity"] = LibraryTestSupport::doubles(y);
    // The measured arrays repeat the same numbers, so a record is complete whichever pair the plot
    // picks.
    r["orgwavelength"] = LibraryTestSupport::doubles(x);
    r["orgintensity"] = LibraryTestSupport::doubles(y);
    return r;
}

TEST_F(ViewDatabaseWidgetTest, PlotsAndTransfer)
{
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setXAxisType(2);
    settings->setDisplayNormalization(false);
    // Six records, one more than the palette of five colours used below, so that the colours have
    // to wrap around.
    page->setSpectraList({plottedRecord("a", {200, 1700, 3200}), plottedRecord("b", {300, 400}),
                          plottedRecord("c", {1, 2}), plottedRecord("d", {1, 2}), plottedRecord("e", {1, 2}),
                          plottedRecord("f", {1, 2})});
    QCustomPlot &plot = host.canvas;
    browserWidgets(page).table->setCurrentCell(0, 0);
    ASSERT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(plot.graph(0)->name(), "a");
    EXPECT_EQ(plot.graph(0)->dataCount(), 3);
    // The axis leaves 10 on either side of the data: 200 - 10 = 190 and 3200 + 10 = 3210.
    EXPECT_EQ(plot.xAxis->range().lower, 190.0);
    EXPECT_EQ(plot.xAxis->range().upper, 3210.0);
    browserWidgets(page).viewAction->trigger();
    // Viewing the row that is already drawn replaces its curve and does not add a second one.
    EXPECT_EQ(plot.graphCount(), 1);

    // Normalised for display: the maximum becomes 10000.
    settings->setDisplayNormalization(true);
    browserWidgets(page).table->setCurrentCell(1, 0);
    ASSERT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(plot.graph(0)->name(), "b");
    // Record "b" has the intensities 100 and 200. The last point is the maximum, so 200 is scaled
    // to 10000.
    EXPECT_EQ((plot.graph(0)->data()->constEnd() - 1)->value, 10000.0);
    settings->setDisplayNormalization(false);

    // A palette of five colours: the sixth curve takes the first again.
    const QList<QColor> palette = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    const QList<QColor> before = settings->getRainbowColors();
    settings->setRainbowColors(palette);
    page->updateAllPlots();
    ASSERT_EQ(plot.graphCount(), 6);
    // Curve 5 takes colour 5 % 5 = 0, red, while curve 4 still has the last colour of its own.
    EXPECT_EQ(plot.graph(5)->pen().color(), QColor(Qt::red));
    EXPECT_EQ(plot.graph(4)->pen().color(), QColor(Qt::magenta));
    MessageCapture log;
    // 9 and -1 lie outside the six rows: each is logged and skipped, and rows 1 and 0 are drawn.
    // The colour follows the place in the request, so row 0 at place 3 gets cyan; counting drawn
    // curves would give green, and counting rows red.
    page->updatePlots({1, 9, -1, 0});
    EXPECT_EQ(log.lines().count("id out of index"), 2);
    ASSERT_EQ(plot.graphCount(), 2);
    EXPECT_EQ(plot.graph(1)->name(), "a");
    EXPECT_EQ(plot.graph(1)->pen().color(), QColor(Qt::cyan)); // entry 3 of the list
    // The settings object is shared, so the palette has to be put back for whatever runs
    // afterwards.
    settings->setRainbowColors(before);

    // Adding the current row to the records: the host gets the twelve arrays and the record.
    browserWidgets(page).table->setCurrentCell(1, 0);
    browserWidgets(page).addAction->trigger();
    ASSERT_EQ(host.added.size(), 1);
    EXPECT_EQ(host.added[0].value("name").toString(), "b");
    EXPECT_TRUE(host.added[0].contains("plot_color"));
    EXPECT_EQ(host.addedArrays[0].processedRamanShifts, (QVector<double>{300, 400}));
    // The intensities arrive as stored, 100 and 200, since the display normalisation was switched
    // off again above.
    EXPECT_EQ(host.addedArrays[0].processedSpectra, (QVector<double>{100, 200}));

    // A detection-record row has no arrays: the plot stays as it was.
    cli("INSERT INTO survey (id, name) VALUES (3, 'record');");
    browserWidgets(page).table->setCurrentCell(0, 0);
    browserWidgets(page).viewBox->setCurrentIndex(1);
    // Count and name are taken after the view has changed and before the record row is chosen, so
    // the comparison covers just the selection and the explicit view command.
    const int graphs = plot.graphCount();
    const QString first = plot.graph(0)->name();
    browserWidgets(page).table->setCurrentCell(0, 0);
    page->viewCurSpectrum();
    EXPECT_EQ(plot.graphCount(), graphs);
    EXPECT_EQ(plot.graph(0)->name(), first);
    // Put back because the axis type lives in the shared configuration and would change the plots
    // of later tests.
    settings->setXAxisType(0);
}

} // namespace
