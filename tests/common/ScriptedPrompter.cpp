/*
 * Stands in for the operator in tests: a call that would open a window is instead recorded in
 * prompts and answered from a queue the test filled beforehand. Answers are taken from the front,
 * so they must be queued in the order the program asks. Dialogs of related kinds share one queue,
 * for example the open, save and folder dialogs. An empty queue gives a default: a cancelled
 * dialog, the first or default button, or the value offered. Progress windows are scripted apart,
 * through counters and a threshold.
 */
#include "ScriptedPrompter.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QDialog>
#include <QMenu>

namespace {
// Walks the button bits from lowest to highest, so the result follows Qt's bit order and not the
// order in which the caller wrote them: Cancel | Ok gives Ok, and No | Yes gives Yes. An empty set
// gives NoButton.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}
} // namespace

QStringList ScriptedPrompter::titles() const
{
    QStringList out;
    for (const Prompt &p : prompts)
        out << p.title;
    return out;
}

// Prompts without a text add an empty entry, so index i here matches index i of titles().
QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Prompt &p : prompts)
        out << p.text;
    return out;
}

// The four message box kinds draw on this one queue. A queued answer is returned without a check
// against buttons, so the test must queue one the box offers.
QMessageBox::StandardButton ScriptedPrompter::answerButton(const QString &kind, const QString &title, const QString &text,
                                                           QMessageBox::StandardButtons buttons)
{
    prompts.append({kind, title, text});
    if (!buttonAnswers.isEmpty())
        return buttonAnswers.takeFirst();
    return firstButton(buttons);
}

// An empty path means cancelled, as with Qt's file dialogs; a test can queue an empty string to
// cancel one dialog and answer the next.
QString ScriptedPrompter::answerPath(const QString &kind, const QString &caption)
{
    prompts.append({kind, caption, QString()});
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

QMessageBox::StandardButton ScriptedPrompter::information(QWidget *, const QString &title, const QString &text,
                                                          QMessageBox::StandardButtons buttons)
{
    return answerButton("information", title, text, buttons);
}

QMessageBox::StandardButton ScriptedPrompter::warning(QWidget *, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons)
{
    return answerButton("warning", title, text, buttons);
}

QMessageBox::StandardButton ScriptedPrompter::critical(QWidget *, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons)
{
    return answerButton("critical", title, text, buttons);
}

QMessageBox::StandardButton ScriptedPrompter::question(QWidget *, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons)
{
    return answerButton("question", title, text, buttons);
}

QString ScriptedPrompter::getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    startFolders.append(dir);
    return answerPath("open", caption);
}

QStringList ScriptedPrompter::getOpenFileNames(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    startFolders.append(dir);
    const QString answer = answerPath("open", caption);
    // One queued answer carries several paths separated by newlines: "a\nb" gives two files. The
    // empty case is handled first because splitting an empty string would give a list with one
    // empty path.
    return answer.isEmpty() ? QStringList() : answer.split('\n');
}

QStringList ScriptedPrompter::getOpenFileNamesAndFilter(QWidget *, const QString &caption, const QString &dir,
                                                        const QString &filter, QString *selectedFilter)
{
    // Records the filter as the prompt's text, where the other file dialogs leave the text empty.
    prompts.append({"open", caption, filter});
    openFolders.append(dir);
    startFolders.append(dir);
    const QString answer = pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
    if (answer.isEmpty())
        return QStringList();
    // Without a queued filter the first one offered is chosen: "A (*.a);;B (*.b)" gives "A (*.a)".
    // A cancelled dialog has returned before this, so it uses up no filter answer and leaves
    // selectedFilter untouched.
    const QString chosen = filterAnswers.isEmpty() ? filter.split(";;").value(0).simplified() : filterAnswers.takeFirst();
    if (selectedFilter)
        *selectedFilter = chosen;
    return answer.split('\n');
}

QString ScriptedPrompter::getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    startFolders.append(dir);
    return answerPath("save", caption);
}

QString ScriptedPrompter::getSaveFileNameAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                  const QString &filter, QString *selectedFilter)
{
    // Through the plain save dialog, so a prompter built on this one sees every save.
    const QString answer = getSaveFileName(parent, caption, dir, filter);
    if (selectedFilter && !answer.isEmpty())
        *selectedFilter = filterAnswers.isEmpty() ? filter.split(";;").value(0).simplified() : filterAnswers.takeFirst();
    return answer;
}

QString ScriptedPrompter::getExistingDirectory(QWidget *, const QString &caption, const QString &dir)
{
    startFolders.append(dir);
    return answerPath("dir", caption);
}

// Shares textAnswers with getItem. A queued empty string still counts as accepted; with no answer
// the offered text comes back and ok is false.
QString ScriptedPrompter::getText(QWidget *, const QString &title, const QString &label, const QString &text, bool *ok)
{
    prompts.append({"text", title, label});
    const bool accepted = !textAnswers.isEmpty();
    if (ok)
        *ok = accepted;
    return accepted ? textAnswers.takeFirst() : text;
}

QString ScriptedPrompter::getItem(QWidget *, const QString &title, const QString &label, const QStringList &items,
                                  int current, bool *ok)
{
    prompts.append({"item", title, label});
    const bool accepted = !textAnswers.isEmpty();
    if (ok)
        *ok = accepted;
    if (accepted)
        return textAnswers.takeFirst();
    // Guards the index, since a caller may pass -1 for no current item.
    return (current >= 0 && current < items.size()) ? items.at(current) : QString();
}

int ScriptedPrompter::getInt(QWidget *, const QString &title, const QString &label, int value, int, int, bool *ok)
{
    prompts.append({"int", title, label});
    const bool accepted = !numberAnswers.isEmpty();
    if (ok)
        *ok = accepted;
    // Numbers are queued as doubles for getInt and getDouble alike; the cast drops the fraction,
    // so 2.9 becomes 2. The limits are not applied.
    return accepted ? int(numberAnswers.takeFirst()) : value;
}

double ScriptedPrompter::getDouble(QWidget *, const QString &title, const QString &label, double value, double, double,
                                   int, bool *ok)
{
    prompts.append({"double", title, label});
    const bool accepted = !numberAnswers.isEmpty();
    if (ok)
        *ok = accepted;
    return accepted ? numberAnswers.takeFirst() : value;
}

QColor ScriptedPrompter::getColor(QWidget *, const QColor &, const QString &title)
{
    prompts.append({"color", title, QString()});
    // An invalid colour is what Qt's colour dialog returns when cancelled.
    return colorAnswers.isEmpty() ? QColor() : colorAnswers.takeFirst();
}

bool ScriptedPrompter::openUrl(const QUrl &url)
{
    prompts.append({"url", url.toString(), QString()});
    openedUrls.append(url);
    return true;
}

// Records the entries' texts joined by '|' and returns the first action whose text equals the
// answer exactly, including any '&' in it. Submenus are not searched. The action is returned, not
// triggered, and an answer that matches nothing is still used up.
QAction *ScriptedPrompter::execMenu(QMenu *menu, const QPoint &)
{
    QStringList texts;
    const QList<QAction *> actions = menu ? menu->actions() : QList<QAction *>();
    for (QAction *action : actions)
        texts << action->text();
    prompts.append({"menu", menu ? menu->title() : QString(), texts.join('|')});
    if (menuAnswers.isEmpty())
        return nullptr;
    const QString answer = menuAnswers.takeFirst();
    for (QAction *action : actions) {
        if (action->text() == answer)
            return action;
    }
    return nullptr;
}

// The dialog is never run, so whatever the test wants changed in it must be done elsewhere.
int ScriptedPrompter::execDialog(QDialog *dialog)
{
    prompts.append({"dialog", dialog ? dialog->windowTitle() : QString(), QString()});
    return dialogAnswers.isEmpty() ? int(QDialog::Rejected) : dialogAnswers.takeFirst();
}

std::unique_ptr<ProgressWindow> ScriptedPrompter::progress(QWidget *parent, const QString &title, const QString &label)
{
    class Scripted final : public ProgressWindow
    {
    public:
        Scripted(bool cancel, int cancelAt, int *seen) : cancel(cancel), cancelAt(cancelAt), seen(seen) {}
        void setProgress(int permille) override
        {
            *seen = std::max(*seen, permille);
            // The operator presses Cancel once the bar has come this far.
            if (cancelAt >= 0 && permille >= cancelAt && cancelled) {
                // The callback is moved out of the member before it runs, so it fires once even if
                // it calls setProgress again. With cancelAt 500, a report of 499 does nothing, 500
                // presses, and 600 finds nothing left to press.
                const std::function<void()> press = cancelled;
                cancelled = nullptr;
                press();
            }
        }
        void onCancel(std::function<void()> onCancelled) override
        {
            // A window scripted to cancel does so as soon as the callback is registered, before
            // any progress; otherwise the callback is kept for setProgress.
            if (cancel)
                onCancelled();
            else
                cancelled = std::move(onCancelled);
        }

    private:
        const bool cancel;
        const int cancelAt;
        // Points into the prompter, which must outlive the window; the highest value is kept
        // across windows.
        int *seen;
        std::function<void()> cancelled;
    };
    progressLabels.append(label);
    if (realProgressWindows)
        return Prompter::progress(parent, title, label);
    // Each scripted window uses up one pending cancel; real windows have returned above and use
    // none.
    const bool cancel = progressCancels > 0;
    if (cancel)
        --progressCancels;
    return std::make_unique<Scripted>(cancel, progressCancelAt, &progressSeen);
}

int ScriptedPrompter::choose(QWidget *, const QString &title, const QString &text, const QStringList &buttons,
                             int defaultButton, int)
{
    prompts.append({"choice", title, text});
    // Holds the buttons of the latest choice only; the answer is a button index, like
    // defaultButton.
    choiceButtons = buttons;
    return choiceAnswers.isEmpty() ? defaultButton : choiceAnswers.takeFirst();
}
