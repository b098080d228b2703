#include "ui/imaging/MicroscopeWidget.h"
#include "ui/widgets/PageScrollArea.h"
#include "imaging/stage/MotorPortName.h"
#include "app/FileDialogFolders.h"

#include "app/AppendFile.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "imaging/scan/GridScanFiles.h"
#include "imaging/scan/GridScanPlan.h"
#include "imaging/scan/GridScanRun.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/StageFailure.h"
#include "imaging/scan/PlatformScanStage.h"
#include "ui/widgets/Prompter.h"
#include "imaging/scan/StageHoming.h"
#include "app/WorkbenchCodes.h"
#include "ui/imaging/MicroscopeHosts.h"

#include <QDateTime>
#include <QDir>
#include <QDoubleValidator>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QDebug>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcMicroscope, "tarvex.ui.microscope")

// The scan's acquisition of one point through the window.
class ScanPointCollector : public GridScanCollector
{
public:
    ScanPointCollector(MicroscopeAcquisitionHost &host, const QString &folder) : host(host), folder(folder) {}
    bool collectPoint(int indexX, int indexY) override
    {
        Q_UNUSED(indexX);
        Q_UNUSED(indexY);
        return host.collectScanPoint(folder);
    }

private:
    MicroscopeAcquisitionHost &host;
    QString folder;
};

namespace {

// The time the stage's controllers are given to come up before they are opened (their pace).
constexpr int StageStartPauseMs = 3000;

int stageKind()
{
    return ConfigManager::getInstance()->getMotorAxisType();
}

const char *const zLimitMissing = QT_TRANSLATE_NOOP(
    "MicroscopeWidget",
    "为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置\n\n请先手动调节至显微镜最小镜片和镜头之间的距离，然后点击菜单显微镜中保存Z轴最大位置");
const char *const zLimitPassed = QT_TRANSLATE_NOOP(
    "MicroscopeWidget", "为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置\n\n现在已经超过最大距离，禁止移动");

} // namespace

MicroscopeWidget::MicroscopeWidget(const MicroscopeHosts &hosts, MovingPlatform &stage, QWidget *parent)
    : QTabWidget(parent), hosts(hosts), platform(stage)
{
}

MicroscopeWidget::~MicroscopeWidget() = default;

void MicroscopeWidget::initUi()
{
    if (uiBuilt)
        return;
    buildCameraGroup();
    buildScanGroup();
    buildStageGroup();

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(scanGroup);
    columnLayout->addWidget(stageGroup);
    columnLayout->addStretch(100);

    // The page stands in the narrow left column: the camera above the controls, neither squeezed
    // below the width its texts need.
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(cameraGroup);
    splitter->addWidget(column);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 5);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(splitter);
    layout->addStretch(0);
    // Built after the window made its other side pages scroll: a screen too low for the camera
    // and the controls scrolls this page too, instead of squeezing the fields and buttons.
    scrollPageContents(this);

    stopRequested = true;
    scanning = false;
    cameraTimer = startTimer(100, Qt::CoarseTimer);
    stageInitTimer = startTimer(FixedWaits::pace(StageStartPauseMs), Qt::CoarseTimer);
    uiBuilt = true;
    setStageControlsEnabled(false);
    prefillSlopeScan();
}

void MicroscopeWidget::buildCameraGroup()
{
    if (placedCameraGroup) {
        cameraGroup = placedCameraGroup;
        cameraGroup->show();
        return;
    }
    // Until the window places its camera group, an empty box holds the place.
    cameraGroup = new QGroupBox(tr("摄像头"));
    cameraGroup->setObjectName(QStringLiteral("cameraGroup"));
    auto *layout = new QVBoxLayout(cameraGroup);
    layout->addStretch(1);
}

void MicroscopeWidget::placeCameraGroup(QGroupBox *group)
{
    if (!group || group == cameraGroup)
        return;
    placedCameraGroup = group;
    if (!cameraGroup) {
        // Owned (and kept out of sight) by the panel until its controls are built.
        group->setParent(this);
        group->hide();
        return;
    }
    auto *splitter = qobject_cast<QSplitter *>(cameraGroup->parentWidget());
    const int at = splitter ? splitter->indexOf(cameraGroup) : -1;
    if (at < 0)
        return;
    QWidget *empty = splitter->replaceWidget(at, group);
    cameraGroup = group;
    delete empty;
}

void MicroscopeWidget::buildScanGroup()
{
    scanGroup = new QGroupBox(tr("采集"));
    scanGroup->setObjectName(QStringLiteral("scanGroup"));
    auto *layout = new QVBoxLayout(scanGroup);

    scanButton = new QPushButton(tr("移动平台初始化"));
    scanButton->setObjectName(QStringLiteral("scanButton"));
    scanButton->setEnabled(false);
    layout->addWidget(scanButton);
    connect(scanButton, &QPushButton::clicked, this, &MicroscopeWidget::buttonStartHyperCollect);

    auto areaValidator = [this] {
        auto *v = new QDoubleValidator(0.0, 20.0, 6, this);
        v->setNotation(QDoubleValidator::StandardNotation);
        return v;
    };
    auto edit = [](const char *name, const QString &text, QValidator *validator) {
        auto *e = new QLineEdit(text);
        e->setObjectName(QLatin1String(name));
        e->setValidator(validator);
        return e;
    };
    areaXEdit = edit("areaXEdit", QStringLiteral("12"), areaValidator());
    areaYEdit = edit("areaYEdit", QStringLiteral("3"), areaValidator());
    countXEdit = edit("countXEdit", QStringLiteral("5"), new QIntValidator(0, GridScan::largestCount, this));
    countYEdit = edit("countYEdit", QStringLiteral("1"), new QIntValidator(0, GridScan::largestCount, this));

    // Each row's title above its two fields, so that neither the title nor a field is cut in
    // the narrow left column.
    auto *areaRow = new QGridLayout;
    areaRow->addWidget(new QLabel(tr("扫描区域(毫米) X:")), 0, 0, 1, 3);
    areaRow->addWidget(areaXEdit, 1, 0);
    areaRow->addWidget(new QLabel(tr("*  Y:")), 1, 1);
    areaRow->addWidget(areaYEdit, 1, 2);
    layout->addLayout(areaRow);

    auto *countRow = new QGridLayout;
    countRow->addWidget(new QLabel(tr("扫描点数(个数) X:")), 0, 0, 1, 3);
    countRow->addWidget(countXEdit, 1, 0);
    countRow->addWidget(new QLabel(tr("*  Y:")), 1, 1);
    countRow->addWidget(countYEdit, 1, 2);
    layout->addLayout(countRow);

    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(tr("采集进度:")));
    progressRow->addWidget(progressBar);
    layout->addLayout(progressRow);
}

void MicroscopeWidget::buildStageGroup()
{
    stageGroup = new QGroupBox(tr("移动平台"));
    stageGroup->setObjectName(QStringLiteral("stageGroup"));
    auto *layout = new QVBoxLayout(stageGroup);

    // Two buttons an axis, an axis a row: whole in the left column in every language.
    auto *buttons = new QGridLayout;
    auto jogButton = [this, buttons](const QString &text, const char *name, void (MicroscopeWidget::*pressed)(),
                                     void (MicroscopeWidget::*released)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        const int at = buttons->count();
        buttons->addWidget(b, at / 2, at % 2);
        connect(b, &QPushButton::pressed, this, pressed);
        connect(b, &QPushButton::released, this, released);
        return b;
    };
    leftButton = jogButton(tr("X左"), "leftButton", &MicroscopeWidget::buttonLeftPressed,
                           &MicroscopeWidget::buttonLeftReleased);
    rightButton = jogButton(tr("X右"), "rightButton", &MicroscopeWidget::buttonRightPressed,
                            &MicroscopeWidget::buttonRightReleased);
    frontButton = jogButton(tr("Y前"), "frontButton", &MicroscopeWidget::buttonFrontPressed,
                            &MicroscopeWidget::buttonFrontReleased);
    backButton = jogButton(tr("Y后"), "backButton", &MicroscopeWidget::buttonAfterPressed,
                           &MicroscopeWidget::buttonAfterReleased);
    upButton = jogButton(tr("Z上"), "upButton", &MicroscopeWidget::buttonUpPressed, &MicroscopeWidget::buttonUpReleased);
    downButton = jogButton(tr("Z下"), "downButton", &MicroscopeWidget::buttonDownPressed,
                           &MicroscopeWidget::buttonDownReleased);
    layout->addLayout(buttons);

    continuousRadio = new QRadioButton(tr("连续移动"));
    continuousRadio->setObjectName(QStringLiteral("continuousRadio"));
    fixedRadio = new QRadioButton(tr("固定距离"));
    fixedRadio->setObjectName(QStringLiteral("fixedRadio"));
    fixedRadio->setChecked(true);
    distanceEdit = new QLineEdit(QStringLiteral("1000"));
    distanceEdit->setObjectName(QStringLiteral("distanceEdit"));
    connect(continuousRadio, &QRadioButton::toggled, this, &MicroscopeWidget::continueMoveFunc);
    connect(fixedRadio, &QRadioButton::toggled, this, &MicroscopeWidget::fixMoveFunc);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(continuousRadio);
    modeRow->addWidget(fixedRadio);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);
    // The distance of "固定距离" on a row of its own.
    auto *distanceRow = new QHBoxLayout;
    distanceRow->addWidget(distanceEdit);
    distanceRow->addWidget(new QLabel(tr("微米")));
    layout->addLayout(distanceRow);
}

void MicroscopeWidget::prefillSlopeScan()
{
    ConfigManager *config = ConfigManager::getInstance();
    if (hosts.acquisition.chosenRunningMode() != RUNNING_MODE_CONCENTRATION)
        return;
    const QStringList fields = config->getConcentrationParam().split(QLatin1Char(','));
    if (fields.size() < 4)
        return;
    // The slope measurement scans one row along X.
    countXEdit->setText(fields.at(3));
    countYEdit->setText(QStringLiteral("1"));
    areaXEdit->setText(fields.at(2));
    areaYEdit->setText(QStringLiteral("1"));
}

void MicroscopeWidget::setStageControlsEnabled(bool on)
{
    if (!uiBuilt && !scanButton)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{scanButton, leftButton, rightButton, frontButton, backButton,
                                                       upButton, downButton, fixedRadio, continuousRadio, distanceEdit})
        w->setEnabled(on);
    // In continuous mode the distance stays off.
    if (on && continuousRadio->isChecked())
        distanceEdit->setEnabled(false);
}

// ---- stage start-up ---------------------------------------------------------------------------

void MicroscopeWidget::startPlatformInit()
{
    if (!uiBuilt)
        return;
    setStageControlsEnabled(false);
    scanButton->setText(tr("移动平台初始化"));
    if (stageInitTimer)
        killTimer(stageInitTimer);
    stageInitTimer = startTimer(FixedWaits::pace(StageStartPauseMs), Qt::CoarseTimer);
    retryPending = 0;
    // Remote moves are refused until the stage has come up again.
    hosts.remote.setStageReady(false);
}

void MicroscopeWidget::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == cameraTimer) {
        cameraTick();
    } else if (id == stageInitTimer) {
        stageInitTick();
    } else if (id == progressTimer) {
        remoteProgressTick();
    } else {
        QTabWidget::timerEvent(event);
    }
}

void MicroscopeWidget::cameraTick()
{
    killTimer(cameraTimer);
    cameraTimer = 0;
    buttonOpenCameraClicked();
}

void MicroscopeWidget::buttonOpenCameraClicked()
{
    if (cameraStarted)
        return;
    cameraStarted = true;
    hosts.camera.startCamera();
}

void MicroscopeWidget::stageInitTick()
{
    killTimer(stageInitTimer);
    stageInitTimer = 0;
    if (hosts.remote.remoteClientConnected()) {
        if (hosts.remote.stageReady()) {
            remotePoints = 0;
            scanButton->setText(tr("开始显微平台扫描"));
            setStageControlsEnabled(true);
            return;
        }
        hosts.remote.askRemoteStageStatus();
    } else if (openLocalStage()) {
        stageReadyNow();
        return;
    }
    if (retryPending) {
        scanButton->setText(tr("显微平台[未连接]"));
        scanButton->setEnabled(false);
        hosts.remote.setStageReady(false);
        return;
    }
    stageInitTimer = startTimer(FixedWaits::ms(5000), Qt::CoarseTimer);
    retryPending = 1;
}

bool MicroscopeWidget::openLocalStage()
{
    MovingPlatform *platform = stage();
    const int kind = stageKind();
    if (kind == MOTOR_AXIS_MICROSCOPE) {
        // The controller is opened in the stage's own thread; events go on meanwhile.
        QEventLoop loop;
        connect(platform, &MovingPlatform::openFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QMetaObject::invokeMethod(platform, [platform] { platform->open(); }, Qt::QueuedConnection);
        loop.exec();
    } else if (kind == MOTOR_AXIS_SINGLE || kind == MOTOR_AXIS_TWO) {
        platform->open();
    } else {
        return false;
    }
    return platform->isConnected();
}

void MicroscopeWidget::stageReadyNow()
{
    hosts.slope.stageConnected();
    MovingPlatform *platform = stage();
    homeMicroscopeStage(*platform);
    ConfigManager *config = ConfigManager::getInstance();
    startX = config->getMotorXPos();
    startY = config->getMotorYPos();
    const double z = config->getMotorZPos();
    focusZSet = z != 0.0;
    focusZ = focusZSet ? float(z) : -1e8f;
    hosts.view.setDisplayActionsEnabled(true);
    if (startX > 0)
        platform->moveTo(0, float(startX));
    if (startY > 0)
        platform->moveTo(1, float(startY));
    remotePoints = 0;
    scanButton->setText(tr("开始显微平台扫描"));
    setStageControlsEnabled(true);
    hosts.remote.setStageReady(true);
}

// ---- jogs -------------------------------------------------------------------------------------

int MicroscopeWidget::distanceMicrometres() const
{
    return distanceEdit ? distanceEdit->text().toInt() : 0;
}

bool MicroscopeWidget::zMoveAllowed(double deltaUnits, bool jog)
{
    const double maxZ = ConfigManager::getInstance()->getMaxZPosition();
    if (maxZ == 0.0) {
        // Without a stored maximum the operator must still be able to reach one and save it.
        if (jog)
            return true;
        Prompter::instance()->warning(this, tr("信息"), tr(zLimitMissing));
        return false;
    }
    if (deltaUnits + double(stage()->getPosition(2)) > maxZ) {
        Prompter::instance()->warning(this, tr("信息"), tr(zLimitPassed));
        return false;
    }
    return true;
}

bool MicroscopeWidget::checkZMaxPosition(int delta)
{
    return zMoveAllowed(double(delta), false);
}

void MicroscopeWidget::jogPressed(int axis, int direction, int sign)
{
    MovingPlatform *platform = stage();
    const bool towardObjective = axis == 2 && sign > 0;
    const bool remote = hosts.remote.remoteClientConnected();
    if (!remote && !stageReachable())
        return;
    if (continuousRadio->isChecked()) {
        if (towardObjective && !zMoveAllowed(0.0, true))
            return;
        tellStageMove(platform->jog(axis, direction));
        return;
    }
    const int d = distanceMicrometres();
    const double millimetres = sign * double(d) / 1000.0;
    if (towardObjective && !zMoveAllowed(millimetres * double(platform->resolution.value(2)), true))
        return;
    if (remote) {
        if (!hosts.remote.forwardJog(axis, sign * d)) {
            qCDebug(lcMicroscope) << "remote jog not sent, axis" << axis;
            Prompter::instance()->warning(this, tr("移动平台"), tr("移动命令未能发送到远程移动平台"));
        }
        return;
    }
    const int code = platform->moveByDistance(axis, float(millimetres));
    if (code != StageOk)
        qCDebug(lcMicroscope) << "jog refused, axis" << axis << "code" << code;
    tellStageMove(code);
}

void MicroscopeWidget::jogReleased(int axis)
{
    if (continuousRadio->isChecked())
        stage()->cancelAxis(axis);
}

void MicroscopeWidget::buttonLeftPressed() { jogPressed(0, 1, +1); }
void MicroscopeWidget::buttonLeftReleased() { jogReleased(0); }
void MicroscopeWidget::buttonRightPressed() { jogPressed(0, 0, -1); }
void MicroscopeWidget::buttonRightReleased() { jogReleased(0); }
void MicroscopeWidget::buttonFrontPressed() { jogPressed(1, 0, +1); }
void MicroscopeWidget::buttonFrontReleased() { jogReleased(1); }
void MicroscopeWidget::buttonAfterPressed() { jogPressed(1, 1, -1); }
void MicroscopeWidget::buttonAfterReleased() { jogReleased(1); }
void MicroscopeWidget::buttonUpPressed() { jogPressed(2, 0, +1); }
void MicroscopeWidget::buttonUpReleased() { jogReleased(2); }
void MicroscopeWidget::buttonDownPressed() { jogPressed(2, 1, -1); }
void MicroscopeWidget::buttonDownReleased() { jogReleased(2); }

void MicroscopeWidget::fixMoveFunc(bool checked)
{
    if (checked)
        distanceEdit->setEnabled(true);
}

void MicroscopeWidget::continueMoveFunc(bool checked)
{
    if (checked)
        distanceEdit->setEnabled(false);
}

// ---- saved position, reset, autofocus -----------------------------------------------------------

void MicroscopeWidget::buttonSavefocusClicked(int n)
{
    Q_UNUSED(n); // one saved position serves every menu entry
    MovingPlatform *platform = stage();
    ConfigManager *config = ConfigManager::getInstance();
    const int kind = stageKind();
    const double x = platform->getPosition(0);
    const double y = platform->getPosition(1);
    const double z = platform->getPosition(2);
    if (kind == MOTOR_AXIS_MICROSCOPE) {
        // Z reads 0 only when the controller did not answer.
        if (std::fabs(z) < 1e-13) {
            Prompter::instance()->warning(nullptr, tr("错误"), tr("连接平台控制器失败！"));
            return;
        }
        config->setMotorXPos(x);
        config->setMotorYPos(y);
        config->setMotorZPos(z);
        startX = x;
        startY = y;
        focusZ = float(z);
        focusZSet = true;
    } else if (kind == MOTOR_AXIS_TWO) {
        config->setMotorXPos(x);
        config->setMotorYPos(y);
    } else if (kind == MOTOR_AXIS_SINGLE) {
        config->setMotorXPos(x);
    }
    Prompter::instance()->information(this, tr("提示"),
                                      tr("焦点位置保存成功。（在更改物品之后，请重新保存焦点位置。）"));
}

void MicroscopeWidget::buttonComeBackSaveClicked(int n)
{
    Q_UNUSED(n);
    if (!stageReachable())
        return;
    MovingPlatform *platform = stage();
    ConfigManager *config = ConfigManager::getInstance();
    const int kind = stageKind();
    if (kind == MOTOR_AXIS_MICROSCOPE) {
        if (!tellStageMove(platform->moveTo(0, float(startX))) || !tellStageMove(platform->moveTo(1, float(startY))))
            return;
        // Z goes back only to a saved focus the guard lets through.
        if (focusZSet) {
            const double delta = double(focusZ) - double(platform->getPosition(2));
            if (checkZMaxPosition(int(std::lround(delta))))
                tellStageMove(platform->moveTo(2, focusZ));
        }
    } else if (kind == MOTOR_AXIS_TWO) {
        startX = config->getMotorXPos();
        startY = config->getMotorYPos();
        if (tellStageMove(platform->moveTo(0, float(startX))))
            tellStageMove(platform->moveTo(1, float(startY)));
    } else if (kind == MOTOR_AXIS_SINGLE) {
        startX = config->getMotorXPos();
        startY = config->getMotorYPos();
        tellStageMove(platform->moveTo(0, float(startX)));
    }
}

bool MicroscopeWidget::stageReachable()
{
    StageFailure why;
    if (stageKind() == MOTOR_AXIS_NONE) {
        why.code = StageNoStage;
    } else if (!stage()->isConnected()) {
        why.code = StageMoveFailed;
        why.controller = stageKind() == MOTOR_AXIS_MICROSCOPE;
        why.port = why.controller ? stage()->controllerAddress : motorPortSetting();
    } else {
        return true;
    }
    Prompter::instance()->warning(this, tr("移动平台"), stageFailureText(why));
    return false;
}

bool MicroscopeWidget::tellStageMove(int code)
{
    if (code == StageOk)
        return true;
    StageFailure why = stage()->lastFailure();
    // A result the stage recorded no reason for (a controller's own refusal code) is told by its code.
    if (why.code == StageOk) {
        why = StageFailure();
        why.code = code;
        why.connected = stage()->isConnected();
        why.port = motorPortSetting();
    }
    Prompter::instance()->warning(this, tr("移动平台"), stageFailureText(why));
    return false;
}

void MicroscopeWidget::buttonAutofocusClicked()
{
    if (stageKind() != MOTOR_AXIS_MICROSCOPE) {
        Prompter::instance()->warning(nullptr, tr("错误"), tr("只有显微镜平台Z轴支持！"));
        return;
    }
    const bool focused = hosts.camera.autoFocus();
    Prompter::instance()->information(this, tr("结果"), focused ? tr("对焦完成") : tr("对焦失败"));
}

void MicroscopeWidget::buttonResetClicked()
{
    stage()->home(0);
    stage()->home(1);
}

// ---- grid scan --------------------------------------------------------------------------------

int MicroscopeWidget::scanX() const
{
    if (remoteScan)
        return remoteX;
    return run ? run->indexX() : 0;
}

int MicroscopeWidget::scanY() const
{
    if (remoteScan)
        return remoteY;
    return run ? run->indexY() : 1;
}

int MicroscopeWidget::progress() const
{
    return progressBar ? progressBar->value() : 0;
}

void MicroscopeWidget::setProgress(int percent)
{
    if (progressBar)
        progressBar->setValue(percent);
}

void MicroscopeWidget::setHyperScanParams(float areaX, float areaY, int countX, int countY)
{
    areaXEdit->setText(QString::number(double(areaX), 'g', 6));
    areaYEdit->setText(QString::number(double(areaY), 'g', 6));
    countXEdit->setText(QString::number(countX));
    countYEdit->setText(QString::number(countY));
}

void MicroscopeWidget::setFixedDistanceText(const QString &micrometres)
{
    if (distanceEdit)
        distanceEdit->setText(micrometres);
}

bool MicroscopeWidget::pressJogButton(const QString &button)
{
    if (!uiBuilt)
        return false;
    // The controller's request is carried out as the operator's press and release of the button.
    for (QPushButton *jog : {leftButton, rightButton, frontButton, backButton, upButton, downButton}) {
        if (jog->text() == button || jog->objectName() == button) {
            Q_EMIT jog->pressed();
            Q_EMIT jog->released();
            return true;
        }
    }
    return false;
}

void MicroscopeWidget::setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                                   const QString &yLength)
{
    if (!uiBuilt)
        return;
    countXEdit->setText(xPoints);
    countYEdit->setText(yPoints);
    areaXEdit->setText(xLength);
    areaYEdit->setText(yLength);
}

bool MicroscopeWidget::startGridScan()
{
    // The button is off while the stage is not up or a stop is under way: no scan then.
    if (!uiBuilt || scanning || !scanButton->isEnabled()) {
        startCancelled = false;
        lastRefusal = scanning ? tr("扫描正在进行") : tr("移动平台未就绪");
        return false;
    }
    buttonStartHyperCollect();
    return scanning;
}

void MicroscopeWidget::buttonStartHyperCollect()
{
    if (scanning)
        stopScan();
    else if (!run || !run->isStopping())
        startScan();
}

void MicroscopeWidget::startScan()
{
    Prompter *prompter = Prompter::instance();
    ConfigManager *config = ConfigManager::getInstance();
    const bool served = hosts.remote.remoteServerConnected();
    lastRefusal.clear();
    startCancelled = false;
    // The scan's time is read once the folder is known (the operator may take a while to choose).
    QDateTime now;
    QString chosen;
    if (served) {
        now = clock();
        // Each served scan writes into a folder of its own; nothing earlier is removed.
        chosen = GridScan::remoteScanFolder(hosts.acquisition.applicationFolder(), now);
    } else {
        chosen = prompter->getExistingDirectory(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport));
        if (chosen.isEmpty()) {
            startCancelled = true;
            return;
        }
        config->setLastExportPath(chosen);
        now = clock();
    }
    const QString startTime = now.time().toString(QStringLiteral("hhmmss"));
    const GridScan::Plan plan = GridScan::plan(areaXEdit->text().toFloat(), areaYEdit->text().toFloat(),
                                               countXEdit->text().toInt(), countYEdit->text().toInt(), stageKind());
    if (!plan.accepted()) {
        lastRefusal = tr(GridScan::refusalText(plan.refusal));
        // A refused count is always shown: a scan that silently does not start is never explained.
        if (served || plan.refusal == GridScan::Refusal::PointCount)
            prompter->information(this, tr("错误"), lastRefusal);
        return;
    }
    if (!QDir().mkpath(chosen)) {
        lastRefusal = tr("创建文件夹失败");
        if (served)
            prompter->warning(this, tr("提示"), lastRefusal);
        return;
    }
    folder = chosen;
    time = startTime;
    const bool remote = hosts.remote.remoteClientConnected();
    if (remote) {
        // The peer runs the scan; without a link that can ask for it there is no scan.
        if (!hosts.remote.startRemoteScan(areaXEdit->text().toFloat(), areaYEdit->text().toFloat(), plan.countX,
                                   plan.countY)) {
            lastRefusal = tr("远程高光谱采集不可用");
            prompter->information(this, tr("错误"), lastRefusal);
            return;
        }
    }

    scanButton->setText(tr("停止扫描"));
    stopRequested = false;
    scanning = true;
    stopAtPoint = false;
    remoteScan = remote;
    groupId = QUuid::createUuid();
    groupItem = nullptr;
    MovingPlatform *platform = stage();
    startX = platform->getPosition(0);
    startY = platform->getPosition(1);

    const QString scanFile = GridScan::scanFilePath(folder, time);
    // Appended whole, as the rows after it are: a pipe or folder in its place is refused
    // (it would hold the window) and a header the disk cannot take is cut off again.
    QString headerError;
    if (!AppendFile::appendWhole(scanFile,
                                 GridScan::scanFileHeader(countXEdit->text(), countYEdit->text(),
                                                          config->getXAxisType())
                                     .toUtf8(),
                                 &headerError))
        qWarning().noquote() << "scan file header not written:" << headerError;
    MicroscopeAcquisitionHost &acquisition = hosts.acquisition;
    acquisition.scanStarted(
        GridScan::groupRecord(tr("显微图谱"), time, acquisition.laserLevel(), acquisition.integrationUs(), groupId),
        scanFile, folder);
    hosts.acquisition.setSavedFrames(1);
    hosts.view.setDisplayActionsEnabled(false);
    progressBar->setValue(0);

    if (remote) {
        remoteCountX = plan.countX;
        remoteCountY = plan.countY;
        remotePoints = 0;
        remoteX = 0;
        remoteY = 1;
        progressTimer = startTimer(200, Qt::CoarseTimer);
        return;
    }
    scanStage = std::make_unique<PlatformScanStage>(*platform);
    collector = std::make_unique<ScanPointCollector>(hosts.acquisition, folder);
    run = std::make_unique<GridScanRun>(*scanStage, *collector);
    scanStage->attach(run.get());
    run->setTickInterval(tickInterval);
    connect(run.get(), &GridScanRun::pointStarted, this,
            [this](int, int, int n) { hosts.acquisition.setSavedFrames(n); });
    connect(run.get(), &GridScanRun::progressChanged, progressBar, &QProgressBar::setValue);
    connect(run.get(), &GridScanRun::finished, this, &MicroscopeWidget::finishHyperCollect);
    connect(run.get(), &GridScanRun::stopped, this, &MicroscopeWidget::scanStopped);
    connect(run.get(), &GridScanRun::moveFailed, this, &MicroscopeWidget::scanMoveFailed);
    run->start(plan);
}

void MicroscopeWidget::stopScan()
{
    stopRequested = true;
    scanning = false;
    scanButton->setText(tr("正在停止扫描"));
    scanButton->setEnabled(false);
    hosts.view.setDisplayActionsEnabled(true);
    if (remoteScan) {
        // The peer confirms the stop; a link that cannot carry it ends the scan here.
        if (!hosts.remote.stopRemoteScan())
            remoteScanStopped();
        return;
    }
    if (run)
        run->requestStop();
}

void MicroscopeWidget::onHyperPointCollected()
{
    if (!run || remoteScan)
        return;
    stopAtPoint = run->isStopping();
    run->pointCollected();
}

void MicroscopeWidget::remotePointArrived(int indexX, int indexY)
{
    if (!remoteScan)
        return;
    remoteX = indexX;
    remoteY = indexY;
    ++remotePoints;
}

void MicroscopeWidget::remoteProgressTick()
{
    const int total = std::max(1, remoteCountX * remoteCountY);
    progressBar->setValue(std::clamp(int(remotePoints * 100.0 / total), 0, 99));
}

void MicroscopeWidget::remoteScanStopped()
{
    if (!remoteScan)
        return;
    if (progressTimer)
        killTimer(progressTimer);
    progressTimer = 0;
    remoteScan = false;
    stopAtPoint = false;
    scanStopped();
}

void MicroscopeWidget::finishHyperCollect()
{
    if (progressTimer)
        killTimer(progressTimer);
    progressTimer = 0;
    remotePoints = 0;
    hosts.acquisition.scanEnded();
    progressBar->setValue(100);
    if (remoteScan) {
        stage()->moveTo(0, float(startX));
        stage()->moveTo(1, float(startY));
    }
    remoteScan = false;
    stopRequested = true;
    scanning = false;
    resetScanButton(tr("开始显微平台扫描"));
    hosts.view.showScanResult();
    if (hosts.remote.remoteServerConnected())
        hosts.remote.servedScanFinished();
    else
        Prompter::instance()->information(this, tr("提示"), tr("高光谱采集成功"));
    hosts.slope.hyperCollectFinished(true);
}

void MicroscopeWidget::scanStopped()
{
    hosts.acquisition.scanEnded();
    progressBar->setValue(0);
    scanning = false;
    stopRequested = true;
    resetScanButton(stopAtPoint ? tr("开始显微平台扫描") : tr("开始显微扫描"));
    stopAtPoint = false;
    if (hosts.remote.remoteServerConnected())
        hosts.remote.servedScanStopped();
    hosts.slope.hyperCollectFinished(false);
}

void MicroscopeWidget::scanMoveFailed()
{
    // The stopped signal that follows gives the button back; the operator hears why.
    stopAtPoint = true;
    const StageFailure why = stage()->lastFailure();
    if (why.code == StageOk)
        Prompter::instance()->information(this, tr("开始显微平台扫描"), tr("平台移动失败，扫描已停止"));
    else
        Prompter::instance()->information(this, tr("开始显微平台扫描"), tr("平台移动失败，扫描已停止：%1").arg(stageFailureText(why)));
}

void MicroscopeWidget::resetScanButton(const QString &text)
{
    scanButton->setText(text);
    scanButton->setEnabled(true);
    hosts.view.setDisplayActionsEnabled(true);
}

