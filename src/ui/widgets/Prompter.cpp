/*
 * Puts message boxes, file and input dialogs, menus and progress windows behind one interface. A
 * call on Prompter::instance() reaches a forwarding object, which looks up the installed prompter
 * each time, or the Qt dialogs when none is set, and tells warnings and critical notices to the
 * failure listener first. The installed pointer is atomic and the listener sits behind a mutex. A
 * progress window over a parent works together with an event filter on the application, which
 * holds back input to the other windows for as long as the progress object lives.
 */
#include "ui/widgets/Prompter.h"

#include "ui/widgets/FileFilterNames.h"

#include "app/FixedWaits.h"

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include <atomic>
#include <mutex>

namespace {
// Not owned: the prompter must stay alive until another one, or nullptr for the real dialogs, is
// installed. The atomic covers the pointer only, not the object behind it.
std::atomic<Prompter *> installed{nullptr};

// Made on the first call, so it exists whatever the order in which static objects are constructed.
// Hold failureListenerLock() while reading or replacing it.
Prompter::FailureListener &failureListener()
{
    static Prompter::FailureListener listener;
    return listener;
}

std::mutex &failureListenerLock()
{
    static std::mutex lock;
    return lock;
}

// Looked up again for each call, so setInstance also takes effect for callers that kept the
// pointer from instance().
Prompter *target()
{
    static DialogPrompter real;
    Prompter *p = installed.load();
    return p ? p : &real;
}

// What every caller reaches: the installed prompter (or the real dialogs), with every failure
// notice also told to the listener, so a failure is told where the window keeps its last word
// whichever panel's code shows it.
class TellingPrompter final : public Prompter
{
public:
    // Passed on without telling the listener: only warning and critical count as failures.
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override
    {
        return target()->information(parent, title, text, buttons);
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override
    {
        // Told before the box opens, because a modal box returns only once it has been answered.
        tell(parent, title, text);
        return target()->warning(parent, title, text, buttons);
    }
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override
    {
        tell(parent, title, text);
        return target()->critical(parent, title, text, buttons);
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override
    {
        return target()->question(parent, title, text, buttons);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return target()->getOpenFileName(parent, caption, dir, filter);
    }
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return target()->getOpenFileNames(parent, caption, dir, filter);
    }
    // Prompter has a body of its own for this method, as for getSaveFileNameAndFilter, execMenu,
    // execDialog and progress. Without the forward the code would still compile, but that default
    // would run here and pass over an override in the installed prompter.
    QStringList getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter) override
    {
        return target()->getOpenFileNamesAndFilter(parent, caption, dir, filter, selectedFilter);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return target()->getSaveFileName(parent, caption, dir, filter);
    }
    QString getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                     QString *selectedFilter) override
    {
        return target()->getSaveFileNameAndFilter(parent, caption, dir, filter, selectedFilter);
    }
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return target()->getExistingDirectory(parent, caption, dir);
    }
    QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *ok) override
    {
        return target()->getText(parent, title, label, text, ok);
    }
    QString getItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items, int current,
                    bool *ok) override
    {
        return target()->getItem(parent, title, label, items, current, ok);
    }
    int getInt(QWidget *parent, const QString &title, const QString &label, int value, int min, int max, bool *ok) override
    {
        return target()->getInt(parent, title, label, value, min, max, ok);
    }
    double getDouble(QWidget *parent, const QString &title, const QString &label, double value, double min, double max,
                     int decimals, bool *ok) override
    {
        return target()->getDouble(parent, title, label, value, min, max, decimals, ok);
    }
    QColor getColor(QWidget *parent, const QColor &initial, const QString &title) override
    {
        return target()->getColor(parent, initial, title);
    }
    bool openUrl(const QUrl &url) override { return target()->openUrl(url); }
    QAction *execMenu(QMenu *menu, const QPoint &globalPos) override { return target()->execMenu(menu, globalPos); }
    int execDialog(QDialog *dialog) override { return target()->execDialog(dialog); }
    std::unique_ptr<ProgressWindow> progress(QWidget *parent, const QString &title, const QString &label) override
    {
        return target()->progress(parent, title, label);
    }
    int choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
               int defaultButton, int escapeButton) override
    {
        return target()->choose(parent, title, text, buttons, defaultButton, escapeButton);
    }

private:
    static void tell(QWidget *parent, const QString &title, const QString &text)
    {
        // A copy: the listener may be replaced while it runs (a window closing).
        Prompter::FailureListener listener;
        {
            // Held for the copy only. The listener runs after the lock is released, so it may call
            // setFailureListener itself; std::mutex is not recursive, and locking it again on the
            // same thread would hang.
            std::lock_guard<std::mutex> hold(failureListenerLock());
            listener = failureListener();
        }
        if (listener)
            listener(parent, title, text);
    }
};
} // namespace

// The same object whichever prompter is installed, so the pointer may be kept.
Prompter *Prompter::instance()
{
    static TellingPrompter telling;
    return &telling;
}

// An empty listener switches the telling off. A notice already being told goes on with its copy of
// the old listener, so what that one refers to must outlive the call.
void Prompter::setFailureListener(FailureListener listener)
{
    std::lock_guard<std::mutex> hold(failureListenerLock());
    failureListener() = std::move(listener);
}

// Never pass instance() back in: target() would then return the forwarding object, whose methods
// would call themselves without end.
void Prompter::setInstance(Prompter *prompter)
{
    installed.store(prompter);
}

// ---- real dialogs ------------------------------------------------------------------

QMessageBox::StandardButton DialogPrompter::information(QWidget *parent, const QString &title, const QString &text,
                                                        QMessageBox::StandardButtons buttons)
{
    return QMessageBox::information(parent, title, text, buttons);
}

QMessageBox::StandardButton DialogPrompter::warning(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    return QMessageBox::warning(parent, title, text, buttons);
}

QMessageBox::StandardButton DialogPrompter::critical(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons)
{
    return QMessageBox::critical(parent, title, text, buttons);
}

QMessageBox::StandardButton DialogPrompter::question(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(parent, title, text, buttons);
}

QString DialogPrompter::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, FileFilterNames::shown(filter));
}

QStringList DialogPrompter::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, FileFilterNames::shown(filter));
}

QStringList DialogPrompter::getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                      const QString &filter, QString *selectedFilter)
{
    QFileDialog dialog(parent, caption, dir, FileFilterNames::shown(filter));
    dialog.setViewMode(QFileDialog::List);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancel returns before selectedFilter is touched, so the caller's value stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    // The dialog knows only the translated names; the caller compares with its own, so the choice
    // is mapped back.
    if (selectedFilter)
        *selectedFilter = FileFilterNames::written(filter, dialog.selectedNameFilter());
    return dialog.selectedFiles();
}

QString DialogPrompter::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, FileFilterNames::shown(filter));
}

QString DialogPrompter::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString DialogPrompter::getText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

QString DialogPrompter::getItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                                int current, bool *ok)
{
    // The false makes the list non-editable, so an accepted answer is one of the items.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

int DialogPrompter::getInt(QWidget *parent, const QString &title, const QString &label, int value, int min, int max, bool *ok)
{
    // The 1 is the step of the arrows. A cancel gives back the starting value, so only ok tells it
    // from an accepted answer; getDouble behaves the same way.
    return QInputDialog::getInt(parent, title, label, value, min, max, 1, ok);
}

double DialogPrompter::getDouble(QWidget *parent, const QString &title, const QString &label, double value, double min,
                                 double max, int decimals, bool *ok)
{
    return QInputDialog::getDouble(parent, title, label, value, min, max, decimals, ok);
}

QColor DialogPrompter::getColor(QWidget *parent, const QColor &initial, const QString &title)
{
    // Qt takes the colour before the parent, the other way round from this interface. A cancel
    // gives an invalid QColor.
    return QColorDialog::getColor(initial, parent, title);
}

bool DialogPrompter::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QAction *Prompter::execMenu(QMenu *menu, const QPoint &globalPos)
{
    // A null menu gives the same result as a menu closed without a choice.
    return menu ? menu->exec(globalPos) : nullptr;
}

// Default for a prompter that supplies only getOpenFileNames: it can't know which filter was
// picked, so the first one is reported. "CSV File(*.csv);;Text(*.txt)" gives "CSV File(*.csv)",
// with white space at the ends removed and runs inside reduced to one space.
QStringList Prompter::getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                const QString &filter, QString *selectedFilter)
{
    const QStringList files = getOpenFileNames(parent, caption, dir, filter);
    if (selectedFilter && !files.isEmpty())
        *selectedFilter = filter.split(";;").value(0).simplified();
    return files;
}

QString Prompter::getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter)
{
    const QString file = getSaveFileName(parent, caption, dir, filter);
    // Written only when a name came back; after a cancel the caller's filter is unchanged.
    if (selectedFilter && !file.isEmpty())
        *selectedFilter = filter.split(";;").value(0).simplified();
    return file;
}

QString DialogPrompter::getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                const QString &filter, QString *selectedFilter)
{
    // The dialog starts on the caller's filter and hands back the one chosen, in the caller's words.
    QString chosen = selectedFilter ? FileFilterNames::shown(*selectedFilter) : QString();
    // The last argument works both ways: Qt selects the filter it names when the dialog opens and
    // writes the picked one into it.
    const QString file = QFileDialog::getSaveFileName(parent, caption, dir, FileFilterNames::shown(filter), &chosen);
    // An empty text names no filter, so the caller's string is then left alone.
    if (selectedFilter && !chosen.isEmpty())
        *selectedFilter = FileFilterNames::written(filter, chosen);
    return file;
}

namespace {

// While a progress window stands over a window, that window and every other one without a modal
// dialog of its own take no input, as under a modal dialog; but the close box of the window it
// stands over still reaches it (a modal dialog would swallow it): its close is taken as the
// operator's cancel and asked of the window again once the progress has ended.
class ProgressInputGuard final : public QObject
{
public:
    // Close events arrive at the top-level window, so a panel given as parent is replaced by the
    // window that holds it. The dialog is held by reference and must outlive this guard.
    ProgressInputGuard(QWidget &dialog, QWidget *over) : dialog(dialog), over(over ? over->window() : nullptr)
    {
        // On the application, the filter sees the events of the main thread's objects before they
        // are delivered.
        qApp->installEventFilter(this);
    }
    ~ProgressInputGuard() override
    {
        qApp->removeEventFilter(this);
        // Queued, so the close runs from the event loop after this destructor, with the filter
        // already removed, and reaches the window as usual. The window is also the call's context:
        // if it is destroyed first, the call is dropped.
        if (closing && over)
            QMetaObject::invokeMethod(over.data(), [window = over.data()] { window->close(); }, Qt::QueuedConnection);
    }
    // Empty until onCancel sets it, hence the tests before each call here.
    std::function<void()> cancelled;
    // Set by the first close and never reset; the destructor and windowClosing() read it.
    bool closing = false;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Tested ahead of isInput, which does not list Close. Ignoring the event keeps the window
        // open, and returning true keeps it from the window's own handler. Further clicks on the
        // close box are swallowed without cancelling again.
        if (event->type() == QEvent::Close && over && object == over.data()) {
            event->ignore();
            if (!closing) {
                closing = true;
                if (cancelled)
                    cancelled();
            }
            return true;
        }
        if (!isInput(event->type()))
            return false;
        // A shortcut goes to its QShortcut or QAction: the widget it belongs to decides.
        QObject *owner = object;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (!owner)
            return true;
        QWidget *window = static_cast<QWidget *>(owner)->window();
        // Modal windows keep their input, so a message box opened during the work can still be
        // answered.
        if (window == &dialog || window->isModal())
            return false;
        // As under a modal dialog: a click elsewhere brings the progress window forward, and an
        // Escape given to another window cancels as the progress window's own does.
        if (event->type() == QEvent::MouseButtonPress && dialog.isVisible()) {
            dialog.raise();
            dialog.activateWindow();
        }
        // Runs for each such key press, so the callback has to bear being called more than once.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && cancelled)
            cancelled();
        return true;
    }

private:
    // Paints, timers and mouse moves are not listed and pass, so the held windows go on redrawing.
    // Shortcut and ShortcutOverride are listed because a key combination could otherwise start an
    // action without a click.
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress: return true;
        default: return false;
        }
    }

    QWidget &dialog;
    // Becomes null if the window is destroyed during the work; the close handling and the
    // destructor test for that.
    const QPointer<QWidget> over;
};

} // namespace

// The caller owns the result. Input is held back from its construction, even before the window
// becomes visible, until it is destroyed, so it should be released as soon as the work ends.
std::unique_ptr<ProgressWindow> Prompter::progress(QWidget *parent, const QString &title, const QString &label)
{
    class Dialog final : public ProgressWindow
    {
    public:
        // The Cancel button also gives the window its Escape; closing the window cancels too, and
        // so does the close box of the window it stands over.
        Dialog(QWidget *parent, const QString &title, const QString &label)
            : dialog(label, QCoreApplication::translate("Prompter", "取消"), 0, 1000, parent), guard(dialog, parent)
        {
            dialog.setWindowTitle(title);
            // Over a window the guard keeps the windows from input instead of a modality, which
            // would swallow that window's close box.
            dialog.setWindowModality(parent ? Qt::NonModal : Qt::ApplicationModal);
            // With these left on, reaching the maximum of 1000 would reset and hide the dialog
            // while the caller still holds it.
            dialog.setAutoClose(false);
            dialog.setAutoReset(false);
            // A short read never flashes a window.
            dialog.setMinimumDuration(FixedWaits::ms(500));
            // The first value starts the time against which the minimum duration is measured.
            dialog.setValue(0);
        }
        // Thousandths of the work: 250 is a quarter, 1200 is shown as 1000. Without a parent the
        // dialog is modal, and Qt then processes pending events inside setValue, so the cancel
        // callback can run during this call.
        void setProgress(int permille) override { dialog.setValue(qBound(0, permille, 1000)); }
        void onCancel(std::function<void()> cancelled) override
        {
            // The function must not be empty: this connection and the next call it unchecked, and
            // an empty std::function throws.
            QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [cancelled] { cancelled(); });
            // An Escape that reaches the dialog itself rejects it: that cancels as well, so the
            // window never goes away while the work goes on.
            QObject::connect(&dialog, &QDialog::rejected, &dialog, [cancelled] { cancelled(); });
            guard.cancelled = cancelled;
        }
        // Tells a cancel that came from closing the window underneath from a plain one, so the
        // work can leave out steps that need that window.
        bool windowClosing() const override { return guard.closing; }

    private:
        // Declared before the guard that refers to it: members are destroyed in reverse order, so
        // the filter is removed while the dialog still exists.
        QProgressDialog dialog;
        ProgressInputGuard guard;
    };
    return std::make_unique<Dialog>(parent, title, label);
}

int Prompter::execDialog(QDialog *dialog)
{
    // A null dialog counts as one the operator rejected.
    return dialog ? dialog->exec() : QDialog::Rejected;
}

int DialogPrompter::choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
                           int defaultButton, int escapeButton)
{
    // Starts without standard buttons, so the box offers just the labels passed in.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons)
        added.append(box.addButton(label, QMessageBox::ActionRole));
    // An index outside the list, such as -1, leaves the default button to Qt; the escape button
    // below is treated likewise.
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added[defaultButton]));
    if (escapeButton >= 0 && escapeButton < added.size())
        box.setEscapeButton(added[escapeButton]);
    box.exec();
    // The answer is the button's place in the caller's list: with "Save", "Discard", "Cancel", a
    // click on "Discard" gives 1. The value exec() returns is not used, as it is no such index for
    // buttons added by label.
    const int chosen = added.indexOf(box.clickedButton());
    // Where no added button was clicked the caller gets escapeButton back as passed, even if it is
    // outside the list.
    return chosen >= 0 ? chosen : escapeButton;
}
