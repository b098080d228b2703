#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>
#include <mutex>
#include <utility>

class QSettings;
class RegistryStore;
class WorkbenchState;
struct SPECTRUM_ADVANCED_SETTING;

// The one store of persistent settings: soft.ini (application), general_device.ini
// and one device.ini per spectrometer, pulseBoard.ini and one device.ini per
// trigger board, all under the per-user data folder, plus the registry values.
// Every getter reads with its default (also when the stored text does not convert
// to the key's type), every setter writes through and flushes. A setter whose
// file cannot be written leaves the cause in lastError() and tells the operator
// once per file through settingsNotSaved (the main window shows it as a tip).
// Every accessor runs under one lock, so it may be called from any thread.
// Per-device accessors take the device (or board) name last; empty = current device.
class ConfigManager : public QObject
{
    Q_OBJECT
public:
    static ConfigManager *getInstance();
    // Drops the store so the next getInstance opens the files again (tests).
    static void resetInstance();
    ~ConfigManager() override;

    QString getDataDir() const { return dataDir; }

    // Why the latest write of a settings file failed, naming the file; empty once
    // every file that failed has been written again.
    QString lastError() const;

    // While the window is being built its panels store one value after another, most of them
    // the values they have just read: between holdWrites and writeHeld every value is kept in
    // the settings objects (where every read sees it) and each file that took one is written
    // once at the end, not once per value.
    void holdWrites();
    void writeHeld();

    // ---- file choice -------------------------------------------------------
    QSettings *deviceSettings(const QString &name);
    QSettings *settingsForDevice(const QString &name);
    QSettings *setCurrentDevice(const QString &name);
    QString getCurrentDevice() const;
    QSettings *pulseBoardSettings(const QString &board);
    QSettings *settingsForPulseBoard(const QString &board);
    QString getDeviceDir(const QString &name = QString());
    // <folder of the current device's file>/adjustfiles, created when missing.
    QString getAdjustFilesDir();
    QVariant getDeviceValue(const QString &key, const QString &group, const QString &name = QString());
    void setDeviceValue(const QString &key, const QVariant &value, const QString &group, const QString &name = QString());

    // ---- soft.ini, no group --------------------------------------------------
    bool get532LaserPowerAdjust();
    void set532LaserPowerAdjust(bool on);
    // Returns the on/off flag; the target peak intensity comes back through maxIntensity.
    bool getAutoIntegralTime(unsigned int *maxIntensity = nullptr);
    void setAutoIntegralTime(bool on, unsigned int maxIntensity);
    int getBaselineMode();
    void setBaselineMode(int mode);
    bool getBatchCollect();
    void setBatchCollect(bool on);
    bool getBaudrateEditable();
    QString getCameraSettings();
    void setCameraSettings(const QString &text);
    int getCollect();
    void setCollect(int value);
    QString getConcentrationParam();
    void setConcentrationParam(const QString &text);
    double getFwhmShift();
    void setFwhmShift(double value);
    double getFwhmWavelength();
    void setFwhmWavelength(double value);
    QString getFastSavePath();
    void setFastSavePath(const QString &path);
    int getIdentifyAlgorithm();
    void setIdentifyAlgorithm(int index);
    bool getIntegralTimeUnitSelfAdaption();
    void setIntegralTimeUnitSelfAdaption(bool on);
    int getLaser();
    void setLaser(int laserInterface);
    QString getLastExportPath();
    void setLastExportPath(const QString &path);
    QString getLastImportPath();
    void setLastImportPath(const QString &path);
    int getMinPeak();
    void setMinPeak(int value);
    int getMotorAxisType();
    void setMotorAxisType(int type);
    int getMultiSpectrum();
    void setMultiSpectrum(int value);
    int getNormalExit();
    void setNormalExit(int value);
    int getRITMode();
    // Not flushed at once: reaches the file with the next flush of soft.ini.
    void setRITMode(int mode);
    QList<QColor> getRainbowColors();
    void setRainbowColors(const QList<QColor> &colors);
    // -1: the next palette colour in turn; an index inside the palette: that entry; else entry 0.
    QColor nextPlotColor(int index = -1);
    // The running mode as stored ("running_mode"). The workbench state owns the mode: start-up
    // loads it from here once, and the store writes it back on the state's choice; nobody else
    // reads or sets it here.
    int getRunningMode();
    void setRunningMode(int mode);
    // Start-up, once: the state takes the stored mode, and every mode chosen there from now on
    // is stored. The state outlives the connection or ends it by its destruction.
    void keepRunningMode(WorkbenchState &state);
    int getSnr();
    void setSnr(int value);
    int getSpecParallelMode();
    void setSpecParallelMode(int mode);
    int getSqliteEndPoint();
    void setSqliteEndPoint(int value);
    bool getStrayLightCorrection();
    void setStrayLightCorrection(bool on);
    int getUsingYAxisNonlinear();
    void setUsingYAxisNonlinear(int value);
    bool getWhiteboardSaveLocal();
    void setWhiteboardSaveLocal(bool on);
    int getXOffsetEnable();
    void setXOffsetEnable(int value);
    void getXRadiationDataRange(double *start, double *end);
    void setXRadiationDataRange(double start, double end);

    // ---- soft.ini, group "Plot" ----------------------------------------------
    bool getXAxisAutoRange();
    void setXAxisAutoRange(bool on);
    double getXAxisMin();
    void setXAxisMin(double value);
    double getXAxisMax();
    void setXAxisMax(double value);
    bool getYAxisAutoRange();
    void setYAxisAutoRange(bool on);
    double getYAxisMin();
    void setYAxisMin(double value);
    double getYAxisMax();
    void setYAxisMax(double value);
    int getXAxisType();
    void setXAxisType(int type);
    // Whether an x-axis unit was ever stored (a first start has none: the running mode's own axis
    // is shown then).
    bool hasXAxisType();
    // Start-up, once: the state takes the stored x-axis type, and every type stored from now on.
    // The state outlives the connection or ends it by its destruction.
    void keepXAxisType(WorkbenchState &state);
    int getXAxisReversed();
    void setXAxisReversed(int value);
    int getShowLegend();
    void setShowLegend(bool on);
    int getShowFillPeak();
    void setShowFillPeak(int value);
    int getShowPeakLine();
    void setShowPeakLine(int value);
    int getShowPeakX();
    void setShowPeakX(int value);
    int getShowPeakY();
    void setShowPeakY(int value);

    // ---- soft.ini, group "algorithms" ----------------------------------------
    // Step states: -1 never set, 0 off, 1 on, 2 on with a parameter edited.
    bool getAutoPress();
    void setAutoPress(bool on);
    int getBaseline(double *lambda, double *order);
    void setBaseline(int state, double lambda, double order);
    bool getDerivative();
    void setDerivative(bool on);
    // Item indices of the processing panel's boxes "插值算法:", "插值间隔:", "平滑算法:" and
    // "处理方法:" (derivative); 0 (the first item) by default.
    int getInterpMethod();
    void setInterpMethod(int index);
    int getInterpStep();
    void setInterpStep(int index);
    int getSmoothMethod();
    void setSmoothMethod(int index);
    int getDerivativeOrder();
    void setDerivativeOrder(int index);
    int getDforg(int *n, double *wg);
    void setDforg(int state, int n, double wg);
    bool getDisplayNormalization();
    void setDisplayNormalization(bool on);
    int getInterp(double *start, double *end);
    void setInterp(int state, double start, double end);
    int getKalmanFilter(double *p, double *q, double *r);
    void setKalmanFilter(int state, double p, double q, double r);
    int getMultipleScattering();
    void setMultipleScattering(int frames);
    void getNormalization(bool *enable, int *type, double *peak, double *width);
    void setNormalization(bool enable, int type, double peak, double width);
    int getSmooth(double *lambda, double *order);
    void setSmooth(int state, double lambda, double order);

    // ---- soft.ini, group "OFS" -----------------------------------------------
    bool getBaseLineAlignment();
    void setBaseLineAlignment(bool on);
    // n counts from 1.
    double getSplicePoint(int n);
    void setSplicePoint(int n, double wavelength);
    QVector<double> getSplicePoints(int count);

    // ---- soft.ini, group "Export_Data_Format" --------------------------------
    // Reports the clip off (without reading the flag) when start is not below end.
    bool getXAxisClip(double *start, double *end);
    void setXAxisClip(bool enable, double start, double end);
    bool getYAxisRounding(int *mode);
    void setYAxisRounding(bool enable, int mode);

    // ---- soft.ini, group "Radio" ---------------------------------------------
    QString getDeuteriumPath();
    void setDeuteriumPath(const QString &path);
    QString getTungstenPath();
    void setTungstenPath(const QString &path);
    void getDeuteriumTungstenEnable(bool *deuterium, bool *tungsten);
    void setDeuteriumTungstenEnable(bool deuterium, bool tungsten);
    QString getRadiaUnit();
    void setRadiaUnit(const QString &unit);

    // ---- soft.ini, group "Library" -------------------------------------------
    // The organisation written as ORIGIN and OWNER of exported JCAMP-DX files.
    QString getOrganisationName();
    void setOrganisationName(const QString &name);
    // The base URL of the handheld spectrometer the local Raman library is uploaded to; empty: none.
    QString getHandheldUrl();
    void setHandheldUrl(const QString &url);
    // The largest network-library reply, in bytes, that is read and parsed (64 MB).
    int getNetworkReplyMaxBytes();
    void setNetworkReplyMaxBytes(int bytes);
    // The network library server the login dialog offers first ("default_server",
    // empty by default: no built-in address).
    QString getDefaultServer();
    void setDefaultServer(const QString &server);

    // ---- soft.ini, group "Motor" ---------------------------------------------
    int getMotorBaudrate();
    void setMotorBaudrate(int baud);
    double getMotorXPos();
    void setMotorXPos(double pos);
    double getMotorYPos();
    void setMotorYPos(double pos);
    double getMotorZPos();
    void setMotorZPos(double pos);
    double getMaxZPosition();
    void setMaxZPosition(double pos);
    // IPv4 address of the three-axis stage's motion controller.
    QString getControllerAddress();
    void setControllerAddress(const QString &address);

    // ---- soft.ini, group "Dialogs" -------------------------------------------
    // The folders the file dialogs of a kind start in (FileDialogFolders); the user's
    // documents folder until one is chosen.
    QString getCalibrationFilesFolder();
    void setCalibrationFilesFolder(const QString &folder);
    QString getReportsFolder();
    void setReportsFolder(const QString &folder);
    QString getImagesFolder();
    void setImagesFolder(const QString &folder);
    QString getModelsFolder();
    void setModelsFolder(const QString &folder);

    // ---- soft.ini, group "Lims" ----------------------------------------------
    // The host of the laboratory information system the result upload posts to (default
    // "127.0.0.1").
    QString getLimsHost();
    void setLimsHost(const QString &host);

    // ---- soft.ini, group "Remote" --------------------------------------------
    // The address the remote-control server listens on (default "127.0.0.1").
    QString getRemoteListenAddress();
    void setRemoteListenAddress(const QString &address);
    // Further peers (comma-separated addresses) the server accepts besides loopback; default none.
    QString getRemoteAllowedPeers();
    void setRemoteAllowedPeers(const QString &peers);
    // Milliseconds a connected peer has to complete a frame, counted from its
    // connection or from the first byte of a frame (default 30000); <= 0: no bound.
    int getRemoteFrameTimeoutMs();
    void setRemoteFrameTimeoutMs(int ms);
    // Milliseconds a peer may stay silent between whole frames before it is
    // dropped (default 600000); <= 0: no bound.
    int getRemoteIdleTimeoutMs();
    void setRemoteIdleTimeoutMs(int ms);

    // ---- soft.ini, no group: directly wired network spectrometers ----------------
    // First three octets of their /24 subnet ("192.168.10"); empty: none wired.
    QString getDirectLinkSubnet();
    void setDirectLinkSubnet(const QString &subnet);

    // ---- soft.ini, "Ports": the serial line each instrument last worked on -------
    // Kept while the instrument is not connected, so that no laser scan writes to it. Empty:
    // none yet.
    QString getPowerSupplyPort();
    void setPowerSupplyPort(const QString &port);
    QString getTemperatureStagePort();
    void setTemperatureStagePort(const QString &port);
    QString getSerialSpectrometerPort();
    void setSerialSpectrometerPort(const QString &port);

    // ---- device.ini of a spectrometer ----------------------------------------
    quint64 getUsIntegration(const QString &name = QString());
    void setUsIntegration(quint64 us, const QString &name = QString());
    int getAvgCount(const QString &name = QString());
    void setAvgCount(int count, const QString &name = QString());
    int getAvgCountHard(const QString &name = QString());
    void setAvgCountHard(int count, const QString &name = QString());
    int getBoxcar(const QString &name = QString());
    void setBoxcar(int width, const QString &name = QString());
    int getCcdIntegration(const QString &name = QString());
    void setCcdIntegration(int value, const QString &name = QString());
    int getContinueCollectDistanceMS(const QString &name = QString());
    void setContinueCollectDistanceMS(int ms, const QString &name = QString());
    // The shutter the device's darks are taken behind (the panel's "光闸采暗:" row; 0 none).
    int getShutterInterface(const QString &name = QString());
    void setShutterInterface(int row, const QString &name = QString());
    bool getIntensityCalibration(const QString &name = QString());
    void setIntensityCalibration(bool on, const QString &name = QString());
    double getLaserWavelength(const QString &name = QString());
    void setLaserWavelength(double nm, const QString &name = QString());
    int getLaserPower(const QString &name = QString());
    void setLaserPower(int power, const QString &name = QString());
    int getLaserPowerGear(const QString &name = QString());
    void setLaserPowerGear(int gear, const QString &name = QString());
    // Empty or missing: the ten steps 50, 100, ..., 500.
    QVector<int> getLaserPowerGearSetting(const QString &name = QString());
    void setLaserPowerGearSetting(const QVector<int> &steps, const QString &name = QString());
    int getLaserDelayOpen(const QString &name = QString());
    void setLaserDelayOpen(int ms, const QString &name = QString());
    quint64 getLaserTime(const QString &name = QString());
    void setLaserTime(quint64 seconds, const QString &name = QString());
    unsigned int getMaximumTimeSlice(const QString &name = QString());
    void setMaximumTimeSlice(unsigned int value, const QString &name = QString());
    int getSubsectionIntegralState(const QString &name = QString());
    void setSubsectionIntegralState(int state, const QString &name = QString());
    bool getMultiChannelCobTecEnabledChannel(int channel, const QString &name = QString());
    void setMultiChannelCobTecEnabledChannel(int channel, bool on, const QString &name = QString());
    unsigned int getMultiChannelTecModuleCount(const QString &name = QString());
    void setMultiChannelTecModuleCount(quint8 count, const QString &name = QString());
    // Bounds (degrees Celsius) of every cooler target the TEC windows send: -50 and 60.
    double getTecTargetMin(const QString &name = QString());
    void setTecTargetMin(double celsius, const QString &name = QString());
    double getTecTargetMax(const QString &name = QString());
    void setTecTargetMax(double celsius, const QString &name = QString());
    int getSpectrumBaudrate(const QString &name = QString());
    void setSpectrumBaudrate(int baud, const QString &name = QString());
    int getXNeonCount(const QString &name = QString());
    void setXNeonCount(int count, const QString &name = QString());
    QString getXNeonParam(const QString &name = QString());
    void setXNeonParam(const QString &text, const QString &name = QString());

    // group "advanced"
    int getOpAutobasing(const QString &name = QString());
    void setOpAutobasing(int mode, const QString &name = QString());
    bool getSwitchAutobasing(const QString &name = QString());
    void setSwitchAutobasing(bool on, const QString &name = QString());
    bool getFloatData(const QString &name = QString());
    void setFloatData(bool on, const QString &name = QString());
    // Reads the eight stored fields; a missing "grace_laser_enable" keeps the record's value.
    void getAdvancedSetting(SPECTRUM_ADVANCED_SETTING &record, const QString &name = QString());
    void setAdvancedSetting(const SPECTRUM_ADVANCED_SETTING &record, const QString &name = QString());

    // ---- trigger boards --------------------------------------------------------
    // Each part is kept as a 16-bit value (a larger part reads back modulo 65536).
    void getTriggerTiming(quint16 *part10ns, quint16 *partUs, quint16 *partMs, quint16 *partS,
                          QString *inherit, const QString &timingName, const QString &board = QString());
    int setTriggerTiming(int part10ns, int partUs, int partMs, int partS, const QString &inherit,
                         const QString &timingName, const QString &board = QString());

    // ---- registry values -------------------------------------------------------
    int getLanguage();
    void setLanguage(int language);
    // Whether the operator has chosen a language (a first start has none and follows the system's).
    bool isLanguageChosen();
    int getShowNotice();
    void setShowNotice(int show);
    QString getMotorCom();
    // Whether a motor port was ever stored (else getMotorCom answers its default).
    bool hasMotorCom();
    void setMotorCom(const QString &port);
    unsigned int getMotorGeneration();
    void setMotorGeneration(quint16 generation);
    unsigned int getMotorMaxStepNumber();
    void setMotorMaxStepNumber(unsigned int steps);
    float getMotorScrewRodLen();
    void setMotorScrewRodLen(float length);
    int getNetSpectrumDataReverse();
    bool getOpenSpectrometerOneByOne();
    void setOpenSpectrometerOneByOne(bool on);
    // The passphrase firmware upgrade files are encrypted with ("firmware_passphrase",
    // no default: upgrades refuse to start until it is configured). It is a secret:
    // callers never log or show it. The upgrade format only checks MD5 and CRC
    // integrity under a fixed IV; the passphrase does not authenticate firmware.
    QString getFirmwarePassphrase();
    void setFirmwarePassphrase(const QString &passphrase);

Q_SIGNALS:
    // A settings file could not be written: a tip for the operator, naming the file.
    // Sent once per file until it is written again; a failure met before anything
    // listened is sent to the first listener.
    void settingsNotSaved(const QString &text);
    // The x-axis type ("xaxis_type") and the frames of the scatter correction
    // ("MultipleScattering") were set: the measurement path takes them for the next frame
    // instead of reading the store for every frame.
    void xAxisTypeChanged(int type);
    void multipleScatteringChanged(int frames);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    ConfigManager();
    void noteWriteResult(bool written, const QString &fileName);
    // Tells the operator of a trouble with a settings file once, until the file is written again.
    void noteTrouble(const QString &text, const QString &fileName);
    // A settings file opened as openIni does, its trouble told.
    QSettings *openIniTold(const QString &path);
    void writeRegistry(const QString &name, const QVariant &value);

    using KeyValues = std::initializer_list<std::pair<const char *, QVariant>>;
    QVariant read(QSettings *file, const char *group, const QString &key, const QVariant &def);
    void write(QSettings *file, const char *group, KeyValues values, bool flush = true);
    // Writes the file now, or at writeHeld while writes are held.
    void flushOrHold(QSettings *file);
    QVariant readSoft(const char *group, const char *key, const QVariant &def);
    void writeSoft(const char *group, KeyValues values);
    QVariant readDevice(const QString &name, const char *group, const char *key, const QVariant &def);
    void writeDevice(const QString &name, const char *group, KeyValues values);
    QSettings *openDeviceFile(const QString &folder, QMap<QString, QSettings *> &cache,
                              const QString &name, QSettings *fallback);
    QString cleanDialogPath(const QString &path) const;

    mutable std::recursive_mutex lock;
    QString dataDir;
    RegistryStore *registry = nullptr;
    QSettings *softIni = nullptr;
    QSettings *generalDeviceIni = nullptr;
    QString currentDevice;
    QMap<QString, QSettings *> deviceSettingsCache;
    QSettings *pulseBoardIni = nullptr;
    QMap<QString, QSettings *> boardSettingsCache;
    QList<QColor> rainbow;
    int plotColorTurn = 0;
    QString failure;
    QString unheardFailure;
    QSet<QString> failedFiles;
    bool writesHeld = false;
    QList<QSettings *> heldFiles;
};
