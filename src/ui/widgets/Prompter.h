#pragma once

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// The window that shows how far a long task off the window's thread has come, with a Cancel
// button; it closes when the object goes.
class ProgressWindow
{
public:
    virtual ~ProgressWindow() = default;
    // How far the task has come, 0..1000.
    virtual void setProgress(int permille) = 0;
    // Called once when the operator cancels (at once when a test scripted a cancel).
    virtual void onCancel(std::function<void()> cancelled) = 0;
    // True once the close box of the window it stands over was used while it ran: that cancels
    // the work too, and the window is asked to close again when the progress window goes.
    virtual bool windowClosing() const { return false; }
};

// Every modal question or notice of the workbench goes through the one prompter,
// so tests can script the answers and read back what was asked.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // The process-wide prompter: the real dialogs unless a test installed another.
    static Prompter *instance();
    // Installs a prompter (not owned); nullptr restores the real dialogs.
    static void setInstance(Prompter *prompter);
    // Told of every warning and critical notice shown through instance(), before it is shown,
    // whichever prompter shows it (the window puts the failure on its status line), in the
    // thread that shows it.
    using FailureListener = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    // Replaces the listener; an empty one tells nobody.
    static void setFailureListener(FailureListener listener);

    virtual QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;
    virtual QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No) = 0;
    // An empty result means the operator cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    // Several existing files from a list-view dialog; selectedFilter, when given, receives the name
    // filter the operator had chosen (the reader of the files follows it).
    virtual QStringList getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                  const QString &filter, QString *selectedFilter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    // The same, with the name filter the operator had chosen in selectedFilter (when given), so a
    // name typed without an ending gets that filter's.
    virtual QString getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    virtual QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *ok) = 0;
    virtual QString getItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                            int current, bool *ok) = 0;
    virtual int getInt(QWidget *parent, const QString &title, const QString &label, int value, int min, int max, bool *ok) = 0;
    virtual double getDouble(QWidget *parent, const QString &title, const QString &label, double value, double min,
                             double max, int decimals, bool *ok) = 0;
    // An invalid colour means cancelled.
    virtual QColor getColor(QWidget *parent, const QColor &initial, const QString &title) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // A context menu at a screen position; the chosen action, nullptr when dismissed.
    virtual QAction *execMenu(QMenu *menu, const QPoint &globalPos);
    // A modal dialog; its result code (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog *dialog);
    // A window-modal progress window over parent, shown while work runs off the window's thread.
    virtual std::unique_ptr<ProgressWindow> progress(QWidget *parent, const QString &title, const QString &label);
    // A question whose buttons carry the given texts; answers the index of the chosen
    // button, or escapeButton when the box was closed without one.
    virtual int choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
                       int defaultButton, int escapeButton) = 0;
};

// The production prompter: Qt's own dialogs.
class DialogPrompter : public Prompter
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                     QString *selectedFilter) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *ok) override;
    QString getItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items, int current,
                    bool *ok) override;
    int getInt(QWidget *parent, const QString &title, const QString &label, int value, int min, int max, bool *ok) override;
    double getDouble(QWidget *parent, const QString &title, const QString &label, double value, double min, double max,
                     int decimals, bool *ok) override;
    QColor getColor(QWidget *parent, const QColor &initial, const QString &title) override;
    bool openUrl(const QUrl &url) override;
    int choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
               int defaultButton, int escapeButton) override;
};
