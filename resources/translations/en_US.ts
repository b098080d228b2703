<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>关闭?</source>
        <translation>Close?</translation>
    </message>
    <message>
        <source>关闭前先保存数据，是否现在关闭？</source>
        <translation>Save your data before closing. Close now?</translation>
    </message>
    <message>
        <source>更换语言</source>
        <translation>Change language</translation>
    </message>
    <message>
        <source>界面语言将在软件重启后生效</source>
        <translation>The interface language takes effect after the software restarts</translation>
    </message>
    <message>
        <source>操作完成</source>
        <translation>Operation finished</translation>
    </message>
    <message>
        <source>更改名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>输入新名称：</source>
        <translation>Enter the new name:</translation>
    </message>
    <message>
        <source>远程控制</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>多台光谱仪</source>
        <translation>Multiple spectrometers</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>测试功能</source>
        <translation>Test functions</translation>
    </message>
    <message>
        <source>时序图</source>
        <translation>Time series</translation>
    </message>
    <message>
        <source>采集图谱</source>
        <translation>Acquired spectrum</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>光谱仪设置</source>
        <translation>Spectrometer settings</translation>
    </message>
    <message>
        <source>光谱仪校准</source>
        <translation>Spectrometer calibration</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>Display settings</translation>
    </message>
    <message>
        <source>系统语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>时序测量</source>
        <translation>Time-series measurement</translation>
    </message>
    <message>
        <source>相对照度计算</source>
        <translation>Relative illuminance</translation>
    </message>
    <message>
        <source>导入光谱数据</source>
        <translation>Import spectra</translation>
    </message>
    <message>
        <source>导出光谱数据</source>
        <translation>Export spectra</translation>
    </message>
    <message>
        <source>拷贝光谱数据</source>
        <translation>Copy spectrum</translation>
    </message>
    <message>
        <source>光谱存为图片</source>
        <translation>Save spectrum as image</translation>
    </message>
    <message>
        <source>光谱存为PDF</source>
        <translation>Save spectrum as PDF</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>拉曼</source>
        <translation>Raman</translation>
    </message>
    <message>
        <source>透射</source>
        <translation>Transmission</translation>
    </message>
    <message>
        <source>反射</source>
        <translation>Reflection</translation>
    </message>
    <message>
        <source>辐射</source>
        <translation>Irradiance</translation>
    </message>
    <message>
        <source>激光测量</source>
        <translation>Laser measurement</translation>
    </message>
    <message>
        <source>面阵模式(Binning)</source>
        <translation>Area sensor (binning)</translation>
    </message>
    <message>
        <source>仅光谱仪</source>
        <translation>Spectrometer only</translation>
    </message>
    <message>
        <source>USB驱动光谱仪扫描</source>
        <translation>Scan USB spectrometers</translation>
    </message>
    <message>
        <source>串口光谱仪扫描</source>
        <translation>Scan serial spectrometers</translation>
    </message>
    <message>
        <source>网口光谱仪扫描</source>
        <translation>Scan network spectrometers</translation>
    </message>
    <message>
        <source>自动积分时间</source>
        <translation>Automatic integration time</translation>
    </message>
    <message>
        <source>明、暗光谱自动保存到文件</source>
        <translation>Save bright and dark references to files</translation>
    </message>
    <message>
        <source>拉曼模式下激光器延时打开</source>
        <translation>Laser switch-on delay in Raman mode</translation>
    </message>
    <message>
        <source>外部触发高级设置</source>
        <translation>External trigger settings</translation>
    </message>
    <message>
        <source>TEC制冷器设置</source>
        <translation>TEC cooler settings</translation>
    </message>
    <message>
        <source>多通道TEC制冷器设置</source>
        <translation>Multi-channel TEC settings</translation>
    </message>
    <message>
        <source>设置温度偏移补偿</source>
        <translation>Temperature drift compensation</translation>
    </message>
    <message>
        <source>光谱仪固件升级</source>
        <translation>Spectrometer firmware upgrade</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>拉曼X轴校正</source>
        <translation>Raman X-axis calibration</translation>
    </message>
    <message>
        <source>移除X轴校准文件</source>
        <translation>Remove X-axis calibration file</translation>
    </message>
    <message>
        <source>拉曼Y轴校正</source>
        <translation>Raman Y-axis calibration</translation>
    </message>
    <message>
        <source>移除Y轴校准文件</source>
        <translation>Remove Y-axis calibration file</translation>
    </message>
    <message>
        <source>暗光谱校正</source>
        <translation>Dark spectrum calibration</translation>
    </message>
    <message>
        <source>移除暗光谱校准文件</source>
        <translation>Remove dark calibration file</translation>
    </message>
    <message>
        <source>设备间像元相应校准</source>
        <translation>Pixel response calibration between devices</translation>
    </message>
    <message>
        <source>波长校准</source>
        <translation>Wavelength calibration</translation>
    </message>
    <message>
        <source>非线性校正</source>
        <translation>Non-linearity correction</translation>
    </message>
    <message>
        <source>强度校准开关</source>
        <translation>Intensity calibration switch</translation>
    </message>
    <message>
        <source>滤波器设置</source>
        <translation>Filter settings</translation>
    </message>
    <message>
        <source>登录云端数据库</source>
        <translation>Log in to the network library</translation>
    </message>
    <message>
        <source>查看数据库</source>
        <translation>View library</translation>
    </message>
    <message>
        <source>增加类别信息</source>
        <translation>Add category</translation>
    </message>
    <message>
        <source>显示图例</source>
        <translation>Show legend</translation>
    </message>
    <message>
        <source>显示峰位X值</source>
        <translation>Show peak X values</translation>
    </message>
    <message>
        <source>显示峰位Y值</source>
        <translation>Show peak Y values</translation>
    </message>
    <message>
        <source>显示峰位直线</source>
        <translation>Show peak lines</translation>
    </message>
    <message>
        <source>X轴坐标翻转显示</source>
        <translation>Reverse X axis</translation>
    </message>
    <message>
        <source>填充谱峰</source>
        <translation>Fill peaks</translation>
    </message>
    <message>
        <source>设置图例中曲线颜色</source>
        <translation>Curve colours</translation>
    </message>
    <message>
        <source>所有图谱归一化显示[最大10000]</source>
        <translation>Normalise all spectra [maximum 10000]</translation>
    </message>
    <message>
        <source>修改辐射坐标单位</source>
        <translation>Change irradiance unit</translation>
    </message>
    <message>
        <source>设备版本号</source>
        <translation>Device versions</translation>
    </message>
    <message>
        <source>当前环境温度</source>
        <translation>Ambient temperature</translation>
    </message>
    <message>
        <source>启动时显示提示框</source>
        <translation>Show the mode chooser at start</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>连续</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>联控</source>
        <translation>Joint control</translation>
    </message>
    <message>
        <source>开启状态下,联动的引脚自动控制,打开引脚时测量的光谱作为明光谱</source>
        <translation>When on, the linked pins are switched automatically; a spectrum taken with the pins on is the bright reference</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>保存背景</source>
        <translation>Save background</translation>
    </message>
    <message>
        <source>保存明光谱</source>
        <translation>Save bright</translation>
    </message>
    <message>
        <source>保存暗光谱</source>
        <translation>Save dark</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>自适应显示</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>快速保存</source>
        <translation>Quick save</translation>
    </message>
    <message>
        <source>加入数据库</source>
        <translation>Add to library</translation>
    </message>
    <message>
        <source>识别检测</source>
        <translation>Identify</translation>
    </message>
    <message>
        <source>吸收</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>微量紫外</source>
        <translation>Micro UV</translation>
    </message>
    <message>
        <source>原始谱图</source>
        <translation>Raw spectra</translation>
    </message>
    <message>
        <source>扣除背景</source>
        <translation>Background subtracted</translation>
    </message>
    <message>
        <source>处理后谱图</source>
        <translation>Processed spectra</translation>
    </message>
    <message>
        <source>开启三轴显微移动平台</source>
        <translation>Three-axis microscope stage</translation>
    </message>
    <message>
        <source>开启一轴单电机平台</source>
        <translation>One-axis motor stage</translation>
    </message>
    <message>
        <source>开启二轴电机平台</source>
        <translation>Two-axis motor stage</translation>
    </message>
    <message>
        <source>连续高速200帧</source>
        <translation>High-speed 200 frames</translation>
    </message>
    <message>
        <source>一机多光谱模式</source>
        <translation>Several spectra per device</translation>
    </message>
    <message>
        <source>LIBS模式 接受外部触发信号</source>
        <translation>LIBS: accept external trigger</translation>
    </message>
    <message>
        <source>LIBS模式 对外发出触发信号</source>
        <translation>LIBS: send trigger</translation>
    </message>
    <message>
        <source>地物模式 顺序依次采集</source>
        <translation>Sequential acquisition</translation>
    </message>
    <message>
        <source>单光谱仪工作</source>
        <translation>Single spectrometer</translation>
    </message>
    <message>
        <source>进度：</source>
        <translation>Progress:</translation>
    </message>
    <message>
        <source>同步进度：</source>
        <translation>Synchronisation:</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1：本版本暂不可用</source>
        <translation>%1: not available in this version</translation>
    </message>
    <message>
        <source>导出数据格式</source>
        <translation>Export data format</translation>
    </message>
    <message>
        <source>辐射测量数据范围</source>
        <translation>Radiometric data range</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>保存暗光谱至磁盘文件</source>
        <translation>Save dark spectrum to disk file</translation>
    </message>
    <message>
        <source>使用Y轴非线性校准参数</source>
        <translation>Use Y-axis nonlinear calibration parameters</translation>
    </message>
    <message>
        <source>设置基准值</source>
        <translation>Set reference value</translation>
    </message>
    <message>
        <source>修改光谱拼接点</source>
        <translation>Change splice points</translation>
    </message>
    <message>
        <source>硅片标准谱峰：</source>
        <translation>Silicon reference peaks:</translation>
    </message>
    <message>
        <source>聚苯乙烯标准谱峰：</source>
        <translation>Polystyrene reference peaks:</translation>
    </message>
    <message>
        <source>乙腈标准谱峰：</source>
        <translation>Acetonitrile reference peaks:</translation>
    </message>
    <message>
        <source>乙醇标准谱峰：</source>
        <translation>Ethanol reference peaks:</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>正在采集光谱，请先停止采集后再进行操作</source>
        <translation>A spectrum is being acquired. Stop the acquisition first.</translation>
    </message>
    <message>
        <source>没有找到合适的光谱仪器设备</source>
        <translation>No suitable spectrometer was found</translation>
    </message>
    <message>
        <source>没有找到合适的激光器设备</source>
        <translation>No suitable laser was found</translation>
    </message>
    <message>
        <source>激光器波长不正确</source>
        <translation>The laser wavelength is not valid</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>缓存数据保存中剩余:</source>
        <translation>Cached data still to save:</translation>
    </message>
    <message>
        <source>缓存数据保存完成</source>
        <translation>Cached data saved</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>请先采集图谱后才能保存背景</source>
        <translation>Acquire a spectrum before saving the background</translation>
    </message>
    <message>
        <source>请先采集图谱后才能保存暗光谱</source>
        <translation>Acquire a spectrum before saving the dark spectrum</translation>
    </message>
    <message>
        <source>请先采集图谱后才能保存明光谱</source>
        <translation>Acquire a spectrum before saving the bright spectrum</translation>
    </message>
    <message>
        <source>周期采集失败</source>
        <translation>Periodic acquisition failed</translation>
    </message>
    <message>
        <source>请在&apos;控制面板&apos;中至少勾选一个联控引脚。</source>
        <translation>Check at least one joint-control pin in &apos;Control panel&apos;.</translation>
    </message>
    <message>
        <source>未发现设备</source>
        <translation>No device found</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>仅支持在空闲状态操作!</source>
        <translation>Only possible while idle!</translation>
    </message>
    <message>
        <source>请先停止采集。</source>
        <translation>Stop the acquisition first.</translation>
    </message>
    <message>
        <source>未检测到光谱仪。</source>
        <translation>No spectrometer detected.</translation>
    </message>
    <message>
        <source>校准失败</source>
        <translation>Calibration failed</translation>
    </message>
    <message>
        <source>似乎校准物质峰型不正确。

如果确认校准物质正确，请调整位置后重新测量</source>
        <translation>The peaks of the calibration substance do not look right.

If the substance is correct, adjust its position and measure again</translation>
    </message>
    <message>
        <source>X轴校准文件无法写入：%1（%2）</source>
        <translation>The X-axis calibration file cannot be written: %1 (%2)</translation>
    </message>
    <message>
        <source>校准完成</source>
        <translation>Calibration finished</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>移除拉曼校准文件成功</source>
        <translation>Raman calibration file removed</translation>
    </message>
    <message>
        <source>此设备未做拉曼校准，不需要移除</source>
        <translation>This device has no Raman calibration to remove</translation>
    </message>
    <message>
        <source>移除Y轴校准文件成功</source>
        <translation>Y-axis calibration file removed</translation>
    </message>
    <message>
        <source>移除暗光谱校准文件成功</source>
        <translation>Dark calibration file removed</translation>
    </message>
    <message>
        <source>此设备未做暗光谱校准，不需要移除</source>
        <translation>This device has no dark calibration to remove</translation>
    </message>
    <message>
        <source>请先停止测量</source>
        <translation>Stop the measurement first</translation>
    </message>
    <message>
        <source>模拟光谱仪不支持此功能</source>
        <translation>The simulated spectrometer does not support this</translation>
    </message>
    <message>
        <source>请先开启去暗噪后，在进行光谱校准</source>
        <translation>Switch dark-noise removal on before calibrating</translation>
    </message>
    <message>
        <source>非线性校准</source>
        <translation>Non-linearity calibration</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>请先采集暗背景</source>
        <translation>Acquire a dark background first</translation>
    </message>
    <message>
        <source>暗背景保存失败</source>
        <translation>The dark background could not be saved</translation>
    </message>
    <message>
        <source>暗背景保存成功</source>
        <translation>Dark background saved</translation>
    </message>
    <message>
        <source>幅值(Y轴) 时序采集</source>
        <translation>Intensity (Y axis) time series</translation>
    </message>
    <message>
        <source>最大能量对应峰位(X轴) 时序采集</source>
        <translation>Peak position of maximum intensity (X axis) time series</translation>
    </message>
    <message>
        <source>包含多帧数据，请使用右键导出</source>
        <translation>Contains several frames; export them from the context menu</translation>
    </message>
    <message>
        <source>数据已经复制到剪贴板中</source>
        <translation>The data was copied to the clipboard</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>文件未能保存：%1
%2</source>
        <translation>The file could not be saved: %1
%2</translation>
    </message>
    <message>
        <source>请勾选需要保存的数据。</source>
        <translation>Check the data to save.</translation>
    </message>
    <message>
        <source>文件未能保存：%1</source>
        <translation>The file could not be saved: %1</translation>
    </message>
    <message>
        <source> 打印预览</source>
        <translation> Print preview</translation>
    </message>
    <message>
        <source>谱图采集效率</source>
        <translation>Acquisition rate</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>时序</source>
        <translation>Time series</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Periodic</translation>
    </message>
    <message>
        <source>数据处理</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>透反辐</source>
        <translation>Trans/Refl/Irrad</translation>
    </message>
    <message>
        <source>显微镜</source>
        <translation>Microscope</translation>
    </message>
    <message>
        <source>峰位</source>
        <translation>Peaks</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>控制面板</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>颜色测量</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>检测</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>主成分</source>
        <translation>PCA</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>高光谱</source>
        <translation>Hyperspectral</translation>
    </message>
    <message>
        <source>辐照度</source>
        <translation>Irradiance</translation>
    </message>
    <message>
        <source>通量计算</source>
        <translation>Flux</translation>
    </message>
    <message>
        <source>未选中任何光谱数据</source>
        <translation>No spectrum is selected</translation>
    </message>
    <message>
        <source>当前选中的光谱没有数据</source>
        <translation>The selected spectrum has no data</translation>
    </message>
    <message>
        <source>校准数据</source>
        <translation>Calibration data</translation>
    </message>
</context>
<context>
    <name>AutoIntegrationDialog</name>
    <message>
        <source>自动曝光</source>
        <translation>Automatic exposure</translation>
    </message>
    <message>
        <source>期望光强</source>
        <translation>Target intensity</translation>
    </message>
    <message>
        <source>开始自动曝光</source>
        <translation>Start automatic exposure</translation>
    </message>
    <message>
        <source>停止自动曝光</source>
        <translation>Stop automatic exposure</translation>
    </message>
    <message>
        <source>正在停止</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请先停止自动曝光</source>
        <translation>Stop the automatic exposure first</translation>
    </message>
</context>
<context>
    <name>CalibrateDialog</name>
    <message>
        <source>拉曼X轴校正</source>
        <translation>Raman X-axis calibration</translation>
    </message>
    <message>
        <source>聚苯乙烯</source>
        <translation>Polystyrene</translation>
    </message>
    <message>
        <source>硅片</source>
        <translation>Silicon</translation>
    </message>
    <message>
        <source>乙腈</source>
        <translation>Acetonitrile</translation>
    </message>
    <message>
        <source>乙醇</source>
        <translation>Ethanol</translation>
    </message>
    <message>
        <source>校准介质:</source>
        <translation>Reference substance:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>校准只能在X轴为拉曼坐标下进行</source>
        <translation>Calibration needs the Raman shift on the X axis</translation>
    </message>
</context>
<context>
    <name>DarkCalibrateDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>最小积分时间(ms): </source>
        <translation>Shortest integration time (ms): </translation>
    </message>
    <message>
        <source>最大积分时间(ms): </source>
        <translation>Longest integration time (ms): </translation>
    </message>
    <message>
        <source>采集帧数: </source>
        <translation>Frames: </translation>
    </message>
    <message>
        <source>平均次数: </source>
        <translation>Averages: </translation>
    </message>
    <message>
        <source>最小、最大积分时间须为数字，且 0 &lt; 最小积分时间 &lt; 最大积分时间 ≤ %1 ms；采集帧数须为不小于 2 的整数，且各步积分时间至少有两个不同的值。</source>
        <translation>The shortest and longest integration times must be numbers with 0 &lt; shortest &lt; longest ≤ %1 ms; the frame count must be a whole number of at least 2, and the steps must give at least two different integration times.</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请先停止测量</source>
        <translation>Stop the measurement first</translation>
    </message>
    <message>
        <source>当前模式为硬件去暗噪模式，无法进行校准，需要再高级设置中设置为软件去暗噪！！！</source>
        <translation>Dark noise is removed by the hardware now, so calibration is not possible; switch to software dark-noise removal in the advanced settings!!!</translation>
    </message>
    <message>
        <source>暗光谱校准完成。</source>
        <translation>Dark spectrum calibration finished.</translation>
    </message>
    <message>
        <source>暗光谱校准结果无法写入文件 %1：%2</source>
        <translation>The dark calibration cannot be written to the file %1: %2</translation>
    </message>
    <message>
        <source>读取暗光谱失败，暗光谱校准已中止。</source>
        <translation>Reading a dark spectrum failed; the dark calibration was stopped.</translation>
    </message>
    <message>
        <source>暗光谱拟合结果无效，校准结果未保存。</source>
        <translation>The dark spectrum fit is not valid; the calibration was not saved.</translation>
    </message>
</context>
<context>
    <name>ExternalTriggerSettingsDialog</name>
    <message>
        <source>外部触发高级设置</source>
        <translation>External trigger settings</translation>
    </message>
    <message>
        <source>收到外部触发后,光谱仪延迟指定时间后 再开始采集</source>
        <translation>After an external trigger, the spectrometer waits this long before acquiring</translation>
    </message>
    <message>
        <source>收到外部触发后,光谱仪延迟指定时间后 再对外部发出触发信号</source>
        <translation>After an external trigger, the spectrometer waits this long before sending its trigger</translation>
    </message>
    <message>
        <source>确 定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>采集延迟设置失败: %1</source>
        <translation>Setting the acquisition delay failed: %1</translation>
    </message>
    <message>
        <source>触发输出延迟设置失败: %1</source>
        <translation>Setting the trigger output delay failed: %1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>FilterDialog</name>
    <message>
        <source>滤波器设置</source>
        <translation>Filter settings</translation>
    </message>
    <message>
        <source>卡尔曼滤波 [适合连续采集，不适用拉曼模式]</source>
        <translation>Kalman filter [for continuous acquisition, not for Raman mode]</translation>
    </message>
    <message>
        <source>Dforg滤波 [适合拉曼采集]</source>
        <translation>Dforg filter [for Raman acquisition]</translation>
    </message>
    <message>
        <source>多元散射校正 [适合连续采集]</source>
        <translation>Multiplicative scatter correction [for continuous acquisition]</translation>
    </message>
    <message>
        <source>重置滤波参数</source>
        <translation>Reset filter parameters</translation>
    </message>
    <message>
        <source>被测物噪声 协方差(Counts)  </source>
        <translation>Sample noise covariance (Counts)  </translation>
    </message>
    <message>
        <source>光谱仪噪声 协方差(Counts)  </source>
        <translation>Spectrometer noise covariance (Counts)  </translation>
    </message>
    <message>
        <source>协方差(Counts) = 光谱仪扣暗后, ((Y最大 - Y最小) / 2 ) 的平方  </source>
        <translation>Covariance (Counts) = square of ((Y max - Y min) / 2) after dark subtraction  </translation>
    </message>
    <message>
        <source>低频保留度 [ N ]     </source>
        <translation>Low-frequency retention [ N ]     </translation>
    </message>
    <message>
        <source>高斯峰宽（低频容忍度）[ Wg ] </source>
        <translation>Gaussian peak width (low-frequency tolerance) [ Wg ] </translation>
    </message>
    <message>
        <source>多元散射校正最大光谱帧数</source>
        <translation>Most frames for scatter correction</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>正在采集光谱，请先停止采集后再进行操作</source>
        <translation>A spectrum is being acquired. Stop the acquisition first.</translation>
    </message>
</context>
<context>
    <name>PeriodCollectWidget</name>
    <message>
        <source>周期采集参数</source>
        <translation>Periodic acquisition</translation>
    </message>
    <message>
        <source>图谱保存单独文件</source>
        <translation>One file per spectrum</translation>
    </message>
    <message>
        <source>图谱保存一个文件</source>
        <translation>All spectra in one file</translation>
    </message>
    <message>
        <source>前几帧数据可能不稳定,此处可以选择不保存</source>
        <translation>The first frames may be unstable; they can be left unsaved here</translation>
    </message>
    <message>
        <source>开始周期采集</source>
        <translation>Start periodic acquisition</translation>
    </message>
    <message>
        <source>间隔时间(s)：</source>
        <translation>Interval (s):</translation>
    </message>
    <message>
        <source>采集次数：</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>保存方式：</source>
        <translation>Save as:</translation>
    </message>
    <message>
        <source>超高速连续采集【最多支持30000帧】</source>
        <translation>Ultra-fast continuous acquisition [up to 30000 frames]</translation>
    </message>
    <message>
        <source>不更新</source>
        <translation>No update</translation>
    </message>
    <message>
        <source>每500帧更新一次</source>
        <translation>Update every 500 frames</translation>
    </message>
    <message>
        <source>每1000帧更新一次</source>
        <translation>Update every 1000 frames</translation>
    </message>
    <message>
        <source>每1500帧更新一次</source>
        <translation>Update every 1500 frames</translation>
    </message>
    <message>
        <source>每2000帧更新一次</source>
        <translation>Update every 2000 frames</translation>
    </message>
    <message>
        <source>开始超高速连续采集</source>
        <translation>Start ultra-fast acquisition</translation>
    </message>
    <message>
        <source>总计帧数    </source>
        <translation>Total frames    </translation>
    </message>
    <message>
        <source>显示采集效率</source>
        <translation>Show acquisition rate</translation>
    </message>
    <message>
        <source>运行状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>当前保存帧数</source>
        <translation>Frames saved</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>末次保存时间</source>
        <translation>Last saved</translation>
    </message>
    <message>
        <source>采集耗时:</source>
        <translation>Acquisition time:</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>正在连续采集光谱，请先停止采集后再进行操作</source>
        <translation>Continuous acquisition is running. Stop it first.</translation>
    </message>
    <message>
        <source>参数错误</source>
        <translation>Invalid parameter</translation>
    </message>
    <message>
        <source>激光器波长参数错误</source>
        <translation>The laser wavelength is not valid</translation>
    </message>
    <message>
        <source>未发现设备</source>
        <translation>No device found</translation>
    </message>
    <message>
        <source>没有找到合适的光谱仪器设备</source>
        <translation>No suitable spectrometer was found</translation>
    </message>
    <message>
        <source>需要使用高速连续采集模式，请在设备设置中切换</source>
        <translation>High-speed continuous mode is needed; switch to it in the device settings</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>停止周期采集</source>
        <translation>Stop periodic acquisition</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>周期采集完成</source>
        <translation>Periodic acquisition finished</translation>
    </message>
    <message>
        <source>未知的光谱仪类型</source>
        <translation>Unknown spectrometer type</translation>
    </message>
    <message>
        <source>最大数量为30000帧</source>
        <translation>The maximum is 30000 frames</translation>
    </message>
    <message>
        <source>没有足够的内存</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>停止超高速连续采集</source>
        <translation>Stop ultra-fast acquisition</translation>
    </message>
    <message>
        <source>保存最多需要3分钟时间，请耐心等待

点击确认开始保存</source>
        <translation>Saving can take up to 3 minutes, please wait

Click OK to start saving</translation>
    </message>
    <message>
        <source>批量数据保存中</source>
        <translation>Saving the frames</translation>
    </message>
    <message>
        <source>保存失败: %1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>保存完毕</source>
        <translation>Saved</translation>
    </message>
</context>
<context>
    <name>SequenceIntensityDialog</name>
    <message>
        <source>Y轴幅值 时序测量</source>
        <translation>Y-axis intensity time series</translation>
    </message>
    <message>
        <source>Y轴幅值 时序图 - 采集间隔</source>
        <translation>Y-axis intensity time series - interval</translation>
    </message>
    <message>
        <source>Y轴幅值 时序图 - 波长参数</source>
        <translation>Y-axis intensity time series - wavelengths</translation>
    </message>
    <message>
        <source>起始波长：</source>
        <translation>Start wavelength:</translation>
    </message>
    <message>
        <source>结束波长：</source>
        <translation>End wavelength:</translation>
    </message>
    <message>
        <source>添加波长范围 [起始波长 ~ 结束波长]  </source>
        <translation>Add a wavelength range [start ~ end]  </translation>
    </message>
    <message>
        <source>添加范围</source>
        <translation>Add range</translation>
    </message>
    <message>
        <source>删除单点波长 / 删除范围    </source>
        <translation>Delete a wavelength / range    </translation>
    </message>
</context>
<context>
    <name>SequencePlot</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
</context>
<context>
    <name>SequenceXOffsetDialog</name>
    <message>
        <source>最大强度对应X轴波长 时序测量</source>
        <translation>Wavelength of maximum intensity time series</translation>
    </message>
    <message>
        <source>最大强度对应X轴波长 时序图 - 采集间隔</source>
        <translation>Wavelength of maximum intensity time series - interval</translation>
    </message>
    <message>
        <source>最大强度对应X轴波长 时序图 - 波长参数</source>
        <translation>Wavelength of maximum intensity time series - wavelengths</translation>
    </message>
    <message>
        <source>峰位检测 起始波长：</source>
        <translation>Peak search start wavelength:</translation>
    </message>
    <message>
        <source>峰位检测 结束波长：</source>
        <translation>Peak search end wavelength:</translation>
    </message>
    <message>
        <source>添加峰位检测范围 [起始波长 ~ 结束波长]  </source>
        <translation>Add a peak search range [start ~ end]  </translation>
    </message>
    <message>
        <source>添加峰位检测范围</source>
        <translation>Add peak search range</translation>
    </message>
    <message>
        <source>删除检测范围    </source>
        <translation>Delete range    </translation>
    </message>
</context>
<context>
    <name>SplicePointsSettingDlg</name>
    <message>
        <source>光谱拼接点设置</source>
        <translation>Splice point settings</translation>
    </message>
    <message>
        <source>光谱仪</source>
        <translation>Spectrometers</translation>
    </message>
    <message>
        <source>拼接点选择</source>
        <translation>Splice points</translation>
    </message>
    <message>
        <source>拼接点</source>
        <translation>Splice point </translation>
    </message>
    <message>
        <source>光谱仪数量大于2才需要拼接。</source>
        <translation>Splicing needs at least two spectrometers.</translation>
    </message>
    <message>
        <source>拼接落差矫正(BETA)</source>
        <translation>Step correction at the joins (BETA)</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>波长</source>
        <translation>wavelength</translation>
    </message>
    <message>
        <source>设置已保存</source>
        <translation>Settings saved</translation>
    </message>
</context>
<context>
    <name>TimeSequenceDialog</name>
    <message>
        <source>超高速连续采集 [最长持续时间10分钟]：   </source>
        <translation>Ultra-fast continuous acquisition [at most 10 minutes]:   </translation>
    </message>
    <message>
        <source>慢速间隔采集时间 (ms) [最小100ms]：   </source>
        <translation>Slow acquisition interval (ms) [at least 100 ms]:   </translation>
    </message>
    <message>
        <source>添加波长</source>
        <translation>Add wavelength</translation>
    </message>
    <message>
        <source>添加单个波长点 [波长]</source>
        <translation>Add one wavelength [wavelength]</translation>
    </message>
    <message>
        <source>已选波长范围</source>
        <translation>Chosen wavelengths</translation>
    </message>
    <message>
        <source>范围列表：   </source>
        <translation>Ranges:   </translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>开始时序采集</source>
        <translation>Start time series</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>显示时序图</source>
        <translation>Show time series</translation>
    </message>
    <message>
        <source>导出时序图</source>
        <translation>Export time series</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>所选波长为空</source>
        <translation>No wavelength is chosen</translation>
    </message>
    <message>
        <source>波长只能为数字</source>
        <translation>The wavelength must be a number</translation>
    </message>
    <message>
        <source>未发现设备</source>
        <translation>No device found</translation>
    </message>
    <message>
        <source>没有找到合适的光谱仪器设备</source>
        <translation>No suitable spectrometer was found</translation>
    </message>
    <message>
        <source>没有找到合适的激光器设备</source>
        <translation>No suitable laser was found</translation>
    </message>
    <message>
        <source>内存中有数据未保存，是否开始新的采集？</source>
        <translation>Data in memory is not saved. Start a new acquisition?</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>无法写入文件：%1
%2</source>
        <translation>Cannot write the file: %1
%2</translation>
    </message>
    <message>
        <source>时序图中没有数据</source>
        <translation>The time series has no data</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>以下文件无法写入：
%1</source>
        <translation>These files could not be written:
%1</translation>
    </message>
</context>
<context>
    <name>TimeSeriesSettingPanel</name>
    <message>
        <source>时序设置</source>
        <translation>Time series settings</translation>
    </message>
    <message>
        <source>Y轴幅值时序</source>
        <translation>Y-axis intensity time series</translation>
    </message>
    <message>
        <source>开关:</source>
        <translation>On:</translation>
    </message>
    <message>
        <source>原始数据</source>
        <translation>Raw data</translation>
    </message>
    <message>
        <source>减暗数据</source>
        <translation>Dark subtracted</translation>
    </message>
    <message>
        <source>处理后数据</source>
        <translation>Processed data</translation>
    </message>
    <message>
        <source>单波长</source>
        <translation>Single wavelength</translation>
    </message>
    <message>
        <source>波长范围</source>
        <translation>Wavelength range</translation>
    </message>
    <message>
        <source>数据类型:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>开始波长:</source>
        <translation>Start wavelength:</translation>
    </message>
    <message>
        <source>结束波长:</source>
        <translation>End wavelength:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>波长列表</source>
        <translation>Wavelengths</translation>
    </message>
    <message>
        <source>环境温度监测</source>
        <translation>Ambient temperature</translation>
    </message>
    <message>
        <source>请先点击&apos;检查&apos;按钮,确认传感器状态。</source>
        <translation>Click &apos;Check&apos; first to confirm the sensor state.</translation>
    </message>
    <message>
        <source>末次检测温度:</source>
        <translation>Last temperature:</translation>
    </message>
    <message>
        <source>检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>传感器状态:</source>
        <translation>Sensor state:</translation>
    </message>
    <message>
        <source>清空缓存</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请先添加波长！</source>
        <translation>Add a wavelength first!</translation>
    </message>
    <message>
        <source>起始波长不能为0！</source>
        <translation>The start wavelength cannot be 0!</translation>
    </message>
    <message>
        <source>结束波长不能小于开始波长！</source>
        <translation>The end wavelength cannot be below the start wavelength!</translation>
    </message>
    <message>
        <source>该波长已存在！</source>
        <translation>This wavelength is already listed!</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>获取温度失败！</source>
        <translation>Reading the temperature failed!</translation>
    </message>
    <message>
        <source>当前测量温度异常！</source>
        <translation>The measured temperature is abnormal!</translation>
    </message>
    <message>
        <source>传感器状态异常,无法开启。</source>
        <translation>The sensor is not working and cannot be switched on.</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>以下文件未能写入：</source>
        <translation>These files could not be written:</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>导出成功！是否打开所在文件夹？</source>
        <translation>Exported! Open the folder?</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>请选择运行模式</source>
        <translation>Choose the running mode</translation>
    </message>
    <message>
        <source>请选择运行模式 </source>
        <translation>Choose the running mode </translation>
    </message>
    <message>
        <source>拉曼模式 -- 搭配激光器进行 [ 拉曼 ] 测量</source>
        <translation>Raman mode -- [ Raman ] measurement with a laser</translation>
    </message>
    <message>
        <source>透射率模式 -- 进行 [ 透射率 ] 测量</source>
        <translation>Transmission mode -- [ transmittance ] measurement</translation>
    </message>
    <message>
        <source>反射率模式 -- 进行 [ 反射率 ] 测量</source>
        <translation>Reflection mode -- [ reflectance ] measurement</translation>
    </message>
    <message>
        <source>辐照度模式 -- 进行 [ 辐照度 ] 测量</source>
        <translation>Irradiance mode -- [ irradiance ] measurement</translation>
    </message>
    <message>
        <source>激光测量模式 -- 进行 [ 激光dB ] 测量</source>
        <translation>Laser gauge mode -- [ laser dB ] measurement</translation>
    </message>
    <message>
        <source>仅光谱仪 -- 进行简单[ 光谱采集 ]</source>
        <translation>Spectrometer only -- simple [ spectrum acquisition ]</translation>
    </message>
    <message>
        <source>下次不再显示</source>
        <translation>Do not show again</translation>
    </message>
    <message>
        <source>确   定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ToastClass</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>光谱仪未接受积分时间%1us(错误码%2)。</source>
        <translation>The spectrometer did not accept the integration time %1 us (error code %2).</translation>
    </message>
    <message>
        <source>光谱仪未接受累计积分模式%1、检测器曝光时间%2us(错误码%3)。</source>
        <translation>The spectrometer did not accept segmented integration mode %1 with slice time %2 us (error code %3).</translation>
    </message>
    <message>
        <source>激光器未接受打开命令(错误码%1)。</source>
        <translation>The laser did not accept the switch-on command (error code %1).</translation>
    </message>
    <message>
        <source>激光器未接受关闭命令(错误码%1)。</source>
        <translation>The laser did not accept the switch-off command (error code %1).</translation>
    </message>
</context>
</TS>
