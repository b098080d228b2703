#pragma once

#include "ui/widgets/Prompter.h"

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

// A prompter for tests: answers come from queues the test fills, and every
// prompt is recorded. An empty queue answers with the default (the first
// button offered, cancel for inputs).
class ScriptedPrompter : public Prompter
{
public:
    struct Prompt
    {
        QString kind; // "information", "warning", "critical", "question", "open", "save", "dir", "text", ...
        QString title;
        QString text;
    };

    QList<Prompt> prompts;
    QList<QMessageBox::StandardButton> buttonAnswers;
    QStringList pathAnswers;   // open, save and folder dialogs
    QStringList filterAnswers; // the name filter chosen in a dialog that answers it (none: the first offered)
    QStringList openFolders;   // the start folders of those dialogs, in order
    QStringList startFolders;  // the start folders of every open, save and folder dialog, in order
    QStringList textAnswers;   // getText and getItem; an answer is accepted
    QList<double> numberAnswers;
    QList<QColor> colorAnswers;
    QList<QUrl> openedUrls;
    QStringList menuAnswers;   // the text of the action a context menu returns; none dismisses it
    QList<int> dialogAnswers;  // result codes of modal dialogs; none rejects
    QList<int> choiceAnswers; // choose: an index (the default button when empty)
    QStringList choiceButtons; // the button texts of the last choice
    QStringList progressLabels; // the labels of the progress windows shown, in order (not prompts)
    int progressCancels = 0;    // how many of the next progress windows the operator cancels at once
    int progressCancelAt = -1;  // the operator cancels each progress window once its bar reaches this (0..1000)
    int progressSeen = -1;      // the furthest any progress window's bar came
    bool realProgressWindows = false; // progress windows are the program's own dialogs, for the operator's hand

    // Titles and texts seen so far, in order.
    QStringList titles() const;
    QStringList texts() const;

    QMessageBox::StandardButton information(QWidget *, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton warning(QWidget *, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton critical(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton question(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    QString getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNamesAndFilter(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                          QString *selectedFilter) override;
    QString getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
    QString getSaveFileNameAndFilter(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                     QString *selectedFilter) override;
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &dir) override;
    QString getText(QWidget *, const QString &title, const QString &label, const QString &text, bool *ok) override;
    QString getItem(QWidget *, const QString &title, const QString &label, const QStringList &items, int current,
                    bool *ok) override;
    int getInt(QWidget *, const QString &title, const QString &label, int value, int min, int max, bool *ok) override;
    double getDouble(QWidget *, const QString &title, const QString &label, double value, double min, double max,
                     int decimals, bool *ok) override;
    QColor getColor(QWidget *, const QColor &initial, const QString &title) override;
    bool openUrl(const QUrl &url) override;
    QAction *execMenu(QMenu *menu, const QPoint &globalPos) override;
    int execDialog(QDialog *dialog) override;
    std::unique_ptr<ProgressWindow> progress(QWidget *, const QString &title, const QString &label) override;
    int choose(QWidget *, const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               int escapeButton) override;

private:
    QMessageBox::StandardButton answerButton(const QString &kind, const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons);
    QString answerPath(const QString &kind, const QString &caption);
};
