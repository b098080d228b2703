#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// Runs one file's read on a thread of its own while a progress window with a Cancel stands over
// parent (through the prompter); returns when the read has ended. The window's thread keeps
// drawing meanwhile, and the read shares nothing with the records: the caller adds them
// afterwards. work gets the cancel flag (set when the operator cancels) and a progress sink
// (0..1000, callable from the worker); it returns the refusal cause, empty when the file read.
// An exception that leaves work becomes a refusal too, never the end of the program.
// windowClosing (when given) is set when the close box of parent's window cancelled the read:
// the window is asked to close again once the caller is back in its event loop.
using ImportWork = std::function<QString(const std::atomic<bool> &cancel, const std::function<void(int)> &progress)>;
QString runImportOffThread(QWidget *parent, const QString &fileName, const ImportWork &work,
                           bool *windowClosing = nullptr);
