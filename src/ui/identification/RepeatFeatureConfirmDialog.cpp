/*
 * Draws two feature peaks side by side, each with its bounds and note, and turns a button press or
 * the closing of the window into a choice followed by confirm. setFeatures loads a pair and clears
 * the choice; the answer is written before the signal goes out, so a receiver can read it at once.
 * Answering does not hide the window, which lets the caller load the next pair into it. Closing
 * and Escape share one path through closeEvent, with the closing flag keeping reject from starting
 * it again.
 */
#include "ui/identification/RepeatFeatureConfirmDialog.h"

#include "identification/service/FeaturePeakFinder.h"
#include "ui/plots/PlotStyle.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/plots/QcpInclude.h"

RepeatFeatureConfirmDialog::RepeatFeatureConfirmDialog(QWidget *parent) : QDialog(parent)
{
    setMinimumSize(1000, 600);
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont font = titleLabel->font();
    font.setPixelSize(30);
    titleLabel->setFont(font);
    // Both sides have to be built before the forms and the grid below use their widgets.
    buildSide(current, QStringLiteral("current"));
    buildSide(similar, QStringLiteral("similar"));
    sameButton = new QPushButton(tr("是同一个特征"), this);
    sameButton->setObjectName(QStringLiteral("sameButton"));
    differentButton = new QPushButton(tr("不是同一个特征"), this);
    differentButton->setObjectName(QStringLiteral("differentButton"));

    auto *currentBox = new QGroupBox(tr("当前的特征信息"), this);
    auto *similarBox = new QGroupBox(tr("库中已存在的特征信息"), this);
    for (auto [box, side] : {std::make_pair(currentBox, &current), std::make_pair(similarBox, &similar)}) {
        auto *form = new QFormLayout(box);
        form->addRow(tr("起始位移"), side->startEdit);
        form->addRow(tr("截至位移"), side->endEdit);
        form->addRow(tr("特征信息"), side->infoEdit);
    }

    auto *grid = new QGridLayout(this);
    grid->addWidget(titleLabel, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(current.plot, 1, 0);
    grid->addWidget(similar.plot, 1, 1);
    grid->addWidget(current.fitButton, 2, 0);
    grid->addWidget(similar.fitButton, 2, 1);
    grid->addWidget(currentBox, 3, 0);
    grid->addWidget(similarBox, 3, 1);
    grid->addWidget(sameButton, 4, 0);
    grid->addWidget(differentButton, 4, 1);

    connect(current.fitButton, &QPushButton::clicked, this, qOverload<bool>(&RepeatFeatureConfirmDialog::onPloFitBtnClicked));
    connect(similar.fitButton, &QPushButton::clicked, this, qOverload<bool>(&RepeatFeatureConfirmDialog::onPloFitBtnClicked));
    connect(sameButton, &QPushButton::clicked, this, qOverload<bool>(&RepeatFeatureConfirmDialog::onConfirmBtnClicked));
    connect(differentButton, &QPushButton::clicked, this, qOverload<bool>(&RepeatFeatureConfirmDialog::onConfirmBtnClicked));
}

// Creates the widgets of one side and stores them in it. The prefix keeps the object names of the
// two sides apart, such as "currentPlot" and "similarPlot".
void RepeatFeatureConfirmDialog::buildSide(Side &side, const QString &objectPrefix)
{
    side.plot = new QCustomPlot(this);
    side.plot->setObjectName(objectPrefix + QStringLiteral("Plot"));
    side.plot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    PlotStyle::apply(side.plot, {0, true, {QStringLiteral("RamanShift(cm⁻¹)")}, {QStringLiteral("Intensity")}});
    // The legend in a row of its own under the axis rectangle, as small as it can be.
    side.plot->plotLayout()->addElement(1, 0, side.plot->legend);
    // The factor is relative to the axis rectangle's row and has to be above zero, hence a tiny
    // value rather than 0.
    side.plot->plotLayout()->setRowStretchFactor(1, 0.001);
    side.plot->legend->setBorderPen(Qt::NoPen);
    side.fitButton = new QPushButton(tr("自适应"), this);
    side.fitButton->setObjectName(objectPrefix + QStringLiteral("FitButton"));
    // Goes over the addresses of the members, so that the new widgets land in side itself and not
    // in copies of its pointers.
    for (QLineEdit **edit : {&side.startEdit, &side.endEdit, &side.infoEdit}) {
        *edit = new QLineEdit(this);
        (*edit)->setReadOnly(true);
    }
    side.startEdit->setObjectName(objectPrefix + QStringLiteral("StartEdit"));
    side.endEdit->setObjectName(objectPrefix + QStringLiteral("EndEdit"));
    side.infoEdit->setObjectName(objectPrefix + QStringLiteral("InfoEdit"));
}

void RepeatFeatureConfirmDialog::setFeatures(const QString &title, const FeaturePeak &currentFeature,
                                             const FeaturePeak &similarFeature)
{
    // Reset for each pair, or the previous answer could be read as the answer to this one.
    choice = NoChoice;
    titleLabel->setText(title);
    showFeature(current, currentFeature, tr("当前特征峰"));
    showFeature(similar, similarFeature, tr("库中相似特征峰"));
}

// Replaces what this side showed before. The curve is laid out from the two bounds and the number
// of values alone, evenly spaced, so its x values need not be the spectrum's own shifts.
void RepeatFeatureConfirmDialog::showFeature(Side &side, const FeaturePeak &feature, const QString &graphName)
{
    side.plot->clearGraphs();
    // An empty slice has no step to lay its points on: its plot stays empty, the fields are filled.
    const int n = feature.data.size();
    if (n > 0) {
        // The first point lies on startShift and the last one step before endShift: 5 values
        // between 1000 and 1010 give a step of 2 and the positions 1000, 1002, 1004, 1006 and
        // 1008.
        const double step = (feature.endShift - feature.startShift) / n;
        QVector<double> x(n);
        double position = feature.startShift;
        for (int k = 0; k < n; ++k) {
            x[k] = position;
            position += step;
        }
        QCPGraph *graph = PlotStyle::addCurve(side.plot, {QColor(), graphName});
        // The last argument tells the graph that x is already ascending, which holds as long as
        // endShift is not below startShift.
        graph->setData(x, feature.data, true);
        side.plot->rescaleAxes();
    }
    // Needed for an empty slice too, to wipe the previous pair's curve from the screen.
    side.plot->replot();
    side.startEdit->setText(FeaturePeakFinder::shiftText(feature.startShift));
    side.endEdit->setText(FeaturePeakFinder::shiftText(feature.endShift));
    side.infoEdit->setText(feature.info);
}

void RepeatFeatureConfirmDialog::onConfirmBtnClicked(bool)
{
    onConfirmBtnClicked();
}

// Tells the buttons apart by sender(), which stays valid through the forwarding bool overload.
// Called without a signal it changes no choice but still emits confirm.
void RepeatFeatureConfirmDialog::onConfirmBtnClicked()
{
    if (sender() == sameButton)
        choice = SameFeature;
    else if (sender() == differentButton)
        choice = DifferentFeature;
    emit confirm();
}

void RepeatFeatureConfirmDialog::onPloFitBtnClicked(bool)
{
    onPloFitBtnClicked();
}

// Rescales only the side whose button sent the click, so the zoom of the other one stays.
void RepeatFeatureConfirmDialog::onPloFitBtnClicked()
{
    for (Side *side : {&current, &similar}) {
        if (sender() == side->fitButton) {
            side->plot->rescaleAxes();
            side->plot->replot();
        }
    }
}

// Closed is set before confirm, so the waiting caller reads it and not an earlier answer.
void RepeatFeatureConfirmDialog::closeEvent(QCloseEvent *event)
{
    choice = Closed;
    emit confirm();
    // QDialog::closeEvent calls reject() on a visible dialog. The flag sends that call to
    // QDialog::reject, which hides the window; without it reject would ask for another close from
    // within this one.
    closing = true;
    QDialog::closeEvent(event);
    closing = false;
}

// Escape arrives here with closing false and goes to close(), so closeEvent records the choice and
// emits confirm. The second call, from inside closeEvent, does the actual hiding.
void RepeatFeatureConfirmDialog::reject()
{
    if (closing)
        QDialog::reject();
    else
        close();
}
