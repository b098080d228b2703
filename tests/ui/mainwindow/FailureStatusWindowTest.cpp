// A failure told in a box is told on the window's status line too, in place of the last success
// there: the operator who closes the box still sees what went wrong.
#include "MainWindowFixture.h"

#include "app/AppPaths.h"
#include "records/DataSource.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/quantitative/PlsPred.h"
#include "ui/records/DataSourcePanel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include "MainWindowProbe.h"

namespace {

// An analysis service that listens on the port it is handed (a free one for "0"), says so as the
// service does, takes connections and never answers them.
const char *const stuckService = R"(#!/usr/bin/python3
import os, socket
server = socket.socket()
server.bind(("127.0.0.1", int(os.environ.get("TARVEX_ANALYSIS_PORT", "0") or 0)))
server.listen(8)
print("stuck service listening on port %d" % server.getsockname()[1], flush=True)
held = []
while True:
    held.append(server.accept()[0])
)";

void selectRecord(MainWindow *w)
{
    SpectrumArraySet a;
    for (int i = 0; i < 200; ++i) {
        a.wavelengths << 500.0 + i;
        a.rawSpectra << 100.0 + i;
    }
    a.processedWavelengths = a.ramanShifts = a.processedRamanShifts = a.wavenumbers = a.processedWavenumbers = a.wavelengths;
    a.darkSubtractedSpectra = a.resampledSpectra = a.processedSpectra = a.rawSpectra;
    a.darkSpectra = a.resampledDarkSpectra = QVector<double>(a.wavelengths.size(), 0.0);
    SpectrumRecord record;
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::Name] = "sample";
    record[RecordKey::PlotColor] = QColor(Qt::red);
    panelsOf(w).dataSource->append(a, record);
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")
        ->setCurrentItem(panelsOf(w).dataSourcePanel->addSpectrumItem(record, true));
}

} // namespace

TEST_F(MainWindowTest, AFailureToldInABoxReplacesTheLastSuccessOnTheStatusLine)
{
    const QString service = AppPaths::applicationDir() + "/PyService/socketService";
    QDir().mkpath(QFileInfo(service).absolutePath());
    {
        QFile file(service);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stuckService);
    }
    ASSERT_TRUE(QFile::setPermissions(service, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qunsetenv("TARVEX_ANALYSIS_PORT");
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    PythonProcess *client = PythonProcess::getInstance();
    ASSERT_EQ(client->pyExePath(), service);
    ASSERT_TRUE(waitFor([client] { return client->servicePort() != 0; }));
    // Only the wait that must expire is shortened: the service never answers.
    client->setReplyWaitMs(300);
    QLabel *line = MainWindowProbe(w).statusLine().statusTextLabel();
    ASSERT_NE(panelsOf(w).plsPred, nullptr);

    const struct
    {
        const char *name;
        std::function<void()> act;
        const char *told; // what the box, and then the line, says
    } cases[] = {
        {"the service mixture search with a stuck service",
         [w] {
             selectRecord(w);
             panelsOf(w).searchResultWidget->searchPythonMixture();
         },
         "分析服务失败：分析服务在 0.3 秒内未应答"},
        {"a PLS analysis without a model", [w] { panelsOf(w).plsPred->startButtonWidget()->click(); }, "请先加载PLS模型"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last success on the line.
        MainWindowProbe(w).statusLine().showProgress(100);
        ASSERT_EQ(line->text(), QString::fromUtf8("操作完成"));
        prompter.prompts.clear();
        c.act();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8(c.told));
        QCoreApplication::processEvents();
        EXPECT_EQ(line->text(), QString::fromUtf8(c.told));
    }
    client->stopPyExe();
}
