// Where the file dialogs start: per kind of file, the folder last chosen for it, at first the
// user's documents folder (the spectra keep their import and export folders).
#include "ConfigStoreFixture.h"
#include "app/AppPaths.h"
#include "app/FileDialogFolders.h"
#include "TestSupport.h"

#include <QDir>

using FileDialogFolders::Kind;

namespace {

// The documents folder of the tests' private home, named here apart from the program.
QString documents()
{
    return QDir::homePath() + "/Documents";
}

} // namespace

TEST_F(ConfigStoreTest, DialogKindsStartInDocumentsUntilAFolderIsChosen)
{
    for (const Kind kind : {Kind::CalibrationFiles, Kind::Reports})
        EXPECT_EQ(FileDialogFolders::startFolder(kind), documents());

    const QString lamps = TestSupport::makeTempDir("lamps");
    FileDialogFolders::rememberFile(Kind::CalibrationFiles, lamps + "/deuterium.csv");
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::CalibrationFiles), lamps);
    // The other kinds keep their own folders.
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), documents());
    const QString importFolder = store->getLastImportPath();
    const QString exportFolder = store->getLastExportPath();

    // A cancelled dialog (no path) changes nothing; a chosen folder is kept as it is.
    FileDialogFolders::rememberFile(Kind::Reports, QString());
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), documents());
    const QString reports = TestSupport::makeTempDir("reports.2026");
    FileDialogFolders::rememberFolder(Kind::Reports, reports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), reports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::CalibrationFiles), lamps);

    // Kept across a restart, in the settings file.
    restart();
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::CalibrationFiles), lamps);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), reports);
    EXPECT_EQ(store->getLastImportPath(), importFolder);
    EXPECT_EQ(store->getLastExportPath(), exportFolder);

    // A folder that is gone sends the dialog back to the documents folder.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), documents());
}

TEST_F(ConfigStoreTest, SpectraDialogsKeepTheImportAndExportFolders)
{
    const QString imports = TestSupport::makeTempDir("imports");
    const QString exports = TestSupport::makeTempDir("exports");
    FileDialogFolders::rememberFile(Kind::SpectraImport, imports + "/a.csv");
    EXPECT_EQ(store->getLastImportPath(), imports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::SpectraImport), imports);
    EXPECT_NE(FileDialogFolders::startFolder(Kind::SpectraExport), imports);
    FileDialogFolders::rememberFile(Kind::SpectraExport, exports + "/b.jdx");
    EXPECT_EQ(store->getLastExportPath(), exports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::SpectraExport), exports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::SpectraImport), imports);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::CalibrationFiles), documents());
}

TEST_F(ConfigStoreTest, NoKindStartsInTheProgramsDataFolder)
{
    const Kind kinds[] = {Kind::SpectraImport, Kind::SpectraExport, Kind::CalibrationFiles,
                          Kind::Reports,       Kind::Images,        Kind::Models};
    const QString data = AppPaths::applicationDir();
    ASSERT_TRUE(QDir().mkpath(data + "/library"));
    for (const Kind kind : kinds) {
        EXPECT_EQ(FileDialogFolders::startFolder(kind), documents()) << int(kind);
        // A folder remembered in the program's own folders (as before, when dialogs started there).
        FileDialogFolders::rememberFile(kind, data + "/panorama.png");
        EXPECT_EQ(FileDialogFolders::startFolder(kind), documents()) << int(kind);
        FileDialogFolders::rememberFolder(kind, data + "/library");
        EXPECT_EQ(FileDialogFolders::startFolder(kind), documents()) << int(kind);
    }
    // Each kind keeps its own folder; pictures and models apart from the others.
    const QString pictures = TestSupport::makeTempDir("pictures");
    const QString models = TestSupport::makeTempDir("models");
    FileDialogFolders::rememberFile(Kind::Images, pictures + "/panorama.png");
    FileDialogFolders::rememberFile(Kind::Models, models + "/pls.dat");
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Images), pictures);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Models), models);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Reports), documents());
    restart();
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Images), pictures);
    EXPECT_EQ(FileDialogFolders::startFolder(Kind::Models), models);
}
