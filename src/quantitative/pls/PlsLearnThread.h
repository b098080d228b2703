#pragma once

#include "quantitative/pls/PlsModel.h"
#include "quantitative/pls/PlsTraining.h"

#include <QThread>

// Reads the training folders, fits the model with up to 20 latent variables
// and writes the model file, reporting each step through stateChange. Works
// on its own copy of the training set and touches no widget.
class PlsLearnThread : public QThread
{
    Q_OBJECT
public:
    PlsLearnThread(const PlsTrainingSet &trainingSet, const QString &modelPath, QObject *parent = nullptr);

    // Whether the last run wrote a model; when not, failureSubject names the
    // folder or file that stopped it.
    bool succeeded() const { return success; }
    QString failureSubject() const { return failedAt; }

    // The build itself, in the calling thread (run calls it after sorting).
    void learnPlsModel();
    // Writes the model file at the model path; false when it could not be written.
    bool savePlsModel(const PlsModel &model);

signals:
    void stateChange(QString text);

protected:
    void run() override;

private:
    bool fail(const QString &subject);

    PlsTrainingSet trainingSet;
    QString modelPath;
    bool success = false;
    QString failedAt;
};
