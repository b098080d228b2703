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
</TS>
