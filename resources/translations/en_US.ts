<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于我们</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Copyright © %1 TarvexPLUS. All rights reserved.</source>
        <translation>Copyright © %1 TarvexPLUS. All rights reserved.</translation>
    </message>
    <message>
        <source>Copyright: </source>
        <translation>Copyright: </translation>
    </message>
</context>
<context>
    <name>AddCategoryDialog</name>
    <message>
        <source>增加类别信息</source>
        <translation>Add Category</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>类别名称</source>
        <translation>Category name</translation>
    </message>
    <message>
        <source>类别描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>网络数据库模式下无法新增类别</source>
        <translation>Categories cannot be added to the network library</translation>
    </message>
    <message>
        <source>类别名称不能为空，请输入类别名称</source>
        <translation>The category name is empty; please enter a category name</translation>
    </message>
    <message>
        <source>添加失败。</source>
        <translation>Adding the category failed.</translation>
    </message>
    <message>
        <source>网络数据库同步类别无法删除</source>
        <translation>Categories of the network library cannot be deleted</translation>
    </message>
    <message>
        <source>默认项不可删除</source>
        <translation>Default categories cannot be deleted</translation>
    </message>
    <message>
        <source>删除类别</source>
        <translation>Delete category</translation>
    </message>
    <message>
        <source>删除类别后，此类别中的数据将归入“未知”类别，是否继续？</source>
        <translation>The spectra of the deleted category will move to the category &quot;Unknown&quot;. Continue?</translation>
    </message>
</context>
<context>
    <name>AddToBaseDialog</name>
    <message>
        <source>原始光谱</source>
        <translation>Raw spectrum</translation>
    </message>
    <message>
        <source>数据处理光谱</source>
        <translation>Processed spectrum</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>删除所选谱峰</source>
        <translation>Delete selected peaks</translation>
    </message>
    <message>
        <source>保留所选谱峰</source>
        <translation>Keep selected peaks</translation>
    </message>
    <message>
        <source>新建类别</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>激光能量</source>
        <translation>Laser power</translation>
    </message>
    <message>
        <source>其他拉曼特性</source>
        <translation>Other Raman properties</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>Integration time</translation>
    </message>
    <message>
        <source>化学名称</source>
        <translation>Chemical name</translation>
    </message>
    <message>
        <source>CAS号</source>
        <translation>CAS No.</translation>
    </message>
    <message>
        <source>化学式</source>
        <translation>Formula</translation>
    </message>
    <message>
        <source>分子量</source>
        <translation>Molecular weight</translation>
    </message>
    <message>
        <source>易燃烧</source>
        <translation>Flammable</translation>
    </message>
    <message>
        <source>光漂白</source>
        <translation>Photobleaching</translation>
    </message>
    <message>
        <source>检测条件</source>
        <translation>Test conditions</translation>
    </message>
    <message>
        <source>拉曼（cm-1)</source>
        <translation>Raman (cm-1)</translation>
    </message>
    <message>
        <source>波长（nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Peak intensity</translation>
    </message>
    <message>
        <source>保留数据</source>
        <translation>Keep data</translation>
    </message>
    <message>
        <source>是否保留当前已选择的数据，同时删除其他未选择的数据？</source>
        <translation>Keep the selected data and delete the data not selected?</translation>
    </message>
    <message>
        <source>未选择谱峰数据</source>
        <translation>No peak selected</translation>
    </message>
    <message>
        <source>是否删除当前数据？</source>
        <translation>Delete the current data?</translation>
    </message>
    <message>
        <source>请输入正确的名称</source>
        <translation>Please enter a valid name</translation>
    </message>
    <message>
        <source>请输入正确的积分时间</source>
        <translation>Please enter a valid integration time</translation>
    </message>
    <message>
        <source>请输入正确的激光能量</source>
        <translation>Please enter a valid laser power</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>添加数据</source>
        <translation>Add data</translation>
    </message>
    <message>
        <source>成功加入数据库当中</source>
        <translation>Added to the library</translation>
    </message>
    <message>
        <source>数据库添加失败</source>
        <translation>Adding to the library failed</translation>
    </message>
    <message>
        <source>加入数据库</source>
        <translation>Add to library</translation>
    </message>
</context>
<context>
    <name>AddToPyMixtureDBDialog</name>
    <message>
        <source>起始位移</source>
        <translation>Start shift</translation>
    </message>
    <message>
        <source>截至位移</source>
        <translation>End shift</translation>
    </message>
    <message>
        <source>特征信息</source>
        <translation>Feature note</translation>
    </message>
    <message>
        <source>删除特征峰</source>
        <translation>Delete feature peak</translation>
    </message>
    <message>
        <source>谱图自适应</source>
        <translation>Fit spectrum</translation>
    </message>
    <message>
        <source>入库</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>物质名称</source>
        <translation>Substance name</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>没有检索到任何特征峰,请检查谱图。</source>
        <translation>No feature peak was found. Please check the spectrum.</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>不能比结束位置还要大。</source>
        <translation>Cannot be greater than the end position.</translation>
    </message>
    <message>
        <source>不能比起始位置还要小。</source>
        <translation>Cannot be less than the start position.</translation>
    </message>
    <message>
        <source>位移必须为数字。</source>
        <translation>The shift must be a number.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请输入物质名称！</source>
        <translation>Please enter the substance name!</translation>
    </message>
    <message>
        <source>不存在任何特征峰,入库失败!</source>
        <translation>There is no feature peak; nothing was stored!</translation>
    </message>
    <message>
        <source>取消入库!</source>
        <translation>Storing cancelled!</translation>
    </message>
    <message>
        <source>[%1]入库失败!</source>
        <translation>Storing [%1] failed!</translation>
    </message>
    <message>
        <source>[%1]入库成功!</source>
        <translation>[%1] stored!</translation>
    </message>
    <message>
        <source>相似特征峰%1确认
共找到[%3]个相似的特征峰,这是第[%2]个。</source>
        <translation>Confirm similar feature peaks of row %1
[%3] similar feature peaks found; this is number [%2].</translation>
    </message>
</context>
<context>
    <name>AreaDialog</name>
    <message>
        <source>PLS定量分析</source>
        <translation>PLS quantitative analysis</translation>
    </message>
    <message>
        <source>峰位定量分析</source>
        <translation>Quantification by peak position</translation>
    </message>
    <message>
        <source>面积定量分析</source>
        <translation>Quantification by peak area</translation>
    </message>
    <message>
        <source>加载已知浓度配置文件</source>
        <translation>Load the file of known concentrations</translation>
    </message>
    <message>
        <source>加载配置文件</source>
        <translation>Load file</translation>
    </message>
    <message>
        <source>定量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>分析定量数据</source>
        <translation>Analyse quantitative data</translation>
    </message>
    <message>
        <source>清空数据</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？</source>
        <translation>The X axis is in wavelength mode; make sure the imported files hold [Wavelength] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？</source>
        <translation>The X axis is in pixel mode; make sure the imported files hold [Raman shift] values. Continue importing?</translation>
    </message>
</context>
<context>
    <name>AreascanThread</name>
    <message>
        <source>当前光谱仪不支持面阵读取</source>
        <translation>The current spectrometer does not support area readout</translation>
    </message>
    <message>
        <source>数据传输出错</source>
        <translation>Data transfer error</translation>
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
    <name>AutoIntegrationThread</name>
    <message>
        <source>光谱仪%1积分时间调整完成。</source>
        <translation>Spectrometer %1: integration time adjusted.</translation>
    </message>
    <message>
        <source>光谱仪%1自动调整积分时间失败!</source>
        <translation>Spectrometer %1: automatic integration time adjustment failed!</translation>
    </message>
</context>
<context>
    <name>AutoProbeItem</name>
    <message>
        <source>型号:%1
序列号:%2
IP:%3</source>
        <translation>Model: %1
Serial number: %2
IP: %3</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>BigCameraWidget</name>
    <message>
        <source>显微镜摄像头</source>
        <translation>Microscope camera</translation>
    </message>
</context>
<context>
    <name>BinningWidget</name>
    <message>
        <source>面阵Binning</source>
        <translation>Area Binning</translation>
    </message>
    <message>
        <source>垂直Binning</source>
        <translation>Vertical binning</translation>
    </message>
    <message>
        <source>面阵采集</source>
        <translation>Area acquisition</translation>
    </message>
    <message>
        <source>数据:%1/64</source>
        <translation>Data: %1/64</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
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
        <source>采集中</source>
        <translation>Acquiring</translation>
    </message>
    <message>
        <source>光谱仪:</source>
        <translation>Spectrometer:</translation>
    </message>
    <message>
        <source>积分时间:</source>
        <translation>Integration time:</translation>
    </message>
    <message>
        <source>硬件平均:</source>
        <translation>Hardware average:</translation>
    </message>
    <message>
        <source>像素平滑:</source>
        <translation>Boxcar width:</translation>
    </message>
    <message>
        <source>生成图像中..</source>
        <translation>Building the image..</translation>
    </message>
    <message>
        <source>采集完成</source>
        <translation>Acquisition complete</translation>
    </message>
    <message>
        <source>采集失败</source>
        <translation>Acquisition failed</translation>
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
    <name>CameraGroup</name>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
</context>
<context>
    <name>CameraPreviewBase</name>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
</context>
<context>
    <name>CameraSettingsWidget</name>
    <message>
        <source>摄像头设置</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>自动曝光</source>
        <translation>Automatic exposure</translation>
    </message>
    <message>
        <source>手动曝光</source>
        <translation>Manual exposure</translation>
    </message>
    <message>
        <source>自动白平衡</source>
        <translation>Automatic white balance</translation>
    </message>
    <message>
        <source>手动白平衡</source>
        <translation>Manual white balance</translation>
    </message>
    <message>
        <source>曝光设置</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>曝光时间(ms)</source>
        <translation>Exposure time (ms)</translation>
    </message>
    <message>
        <source>白平衡设置</source>
        <translation>White balance mode</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>色温</source>
        <translation>Colour temperature</translation>
    </message>
    <message>
        <source>色调</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>对比</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>应  用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>关  闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>色偏</source>
        <translation>Tint</translation>
    </message>
</context>
<context>
    <name>CameraStandardization</name>
    <message>
        <source>显微镜图像标尺</source>
        <translation>Microscope image ruler</translation>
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
        <source>当前物镜倍数</source>
        <translation>Current objective magnification</translation>
    </message>
    <message>
        <source>当前画幅长度（mm）</source>
        <translation>Current field length (mm)</translation>
    </message>
    <message>
        <source>当前画幅宽度（mm）</source>
        <translation>Current field width (mm)</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>参数不能为空</source>
        <translation>Parameters must not be empty</translation>
    </message>
    <message>
        <source>文件保存失败</source>
        <translation>The file could not be saved</translation>
    </message>
</context>
<context>
    <name>ChannelItem</name>
    <message>
        <source>继承于:</source>
        <translation>Inherits from:</translation>
    </message>
    <message>
        <source>通道 1</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>通道 2</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>通道 3</source>
        <translation>Channel 3</translation>
    </message>
    <message>
        <source>通道 4</source>
        <translation>Channel 4</translation>
    </message>
    <message>
        <source>通道 5</source>
        <translation>Channel 5</translation>
    </message>
    <message>
        <source>通道 6</source>
        <translation>Channel 6</translation>
    </message>
    <message>
        <source>通道 7</source>
        <translation>Channel 7</translation>
    </message>
    <message>
        <source>通道 8</source>
        <translation>Channel 8</translation>
    </message>
    <message>
        <source>激光器 通道 1 Q_OUT</source>
        <translation>Laser channel 1 Q_OUT</translation>
    </message>
    <message>
        <source>激光器 通道 1 CLK</source>
        <translation>Laser channel 1 CLK</translation>
    </message>
    <message>
        <source>激光器 通道 2 Q_OUT</source>
        <translation>Laser channel 2 Q_OUT</translation>
    </message>
    <message>
        <source>激光器 通道 2 CLK</source>
        <translation>Laser channel 2 CLK</translation>
    </message>
</context>
<context>
    <name>CollectEfficiencyPanel</name>
    <message>
        <source>索引(index)</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>时间(ms)</source>
        <translation>Time (ms)</translation>
    </message>
</context>
<context>
    <name>CollectSettingWidget</name>
    <message>
        <source>数据处理[采集数据后自动数据处理]</source>
        <translation>Data processing [applied automatically after each acquisition]</translation>
    </message>
    <message>
        <source>3 - 平滑滤波</source>
        <translation>3 - Smoothing</translation>
    </message>
    <message>
        <source>2 - 基线处理(去包络)</source>
        <translation>2 - Baseline removal (envelope)</translation>
    </message>
    <message>
        <source>5 - 光谱归一化</source>
        <translation>5 - Spectrum normalization</translation>
    </message>
    <message>
        <source>4 - 光谱导数</source>
        <translation>4 - Spectrum derivative</translation>
    </message>
    <message>
        <source>1 - 插值和剪切</source>
        <translation>1 - Interpolation and cropping</translation>
    </message>
    <message>
        <source>阶数:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>预览选中光谱</source>
        <translation>Preview selected spectrum</translation>
    </message>
    <message>
        <source>预览所有光谱</source>
        <translation>Preview all spectra</translation>
    </message>
    <message>
        <source>重置数据处理</source>
        <translation>Reset data processing</translation>
    </message>
    <message>
        <source>线性插值</source>
        <translation>Linear interpolation</translation>
    </message>
    <message>
        <source>样条插值</source>
        <translation>Spline interpolation</translation>
    </message>
    <message>
        <source>Whatter平滑</source>
        <translation>Whittaker smoothing</translation>
    </message>
    <message>
        <source>SG平滑</source>
        <translation>Savitzky-Golay smoothing</translation>
    </message>
    <message>
        <source>多光谱平滑</source>
        <translation>Multi-spectrum smoothing</translation>
    </message>
    <message>
        <source>Convolve平滑</source>
        <translation>Convolution smoothing</translation>
    </message>
    <message>
        <source>最大值归一化</source>
        <translation>Normalize to maximum</translation>
    </message>
    <message>
        <source>单位向量归一化</source>
        <translation>Normalize to unit vector</translation>
    </message>
    <message>
        <source>标准正态变量变换</source>
        <translation>Standard normal variate (SNV)</translation>
    </message>
    <message>
        <source>LOG10</source>
        <translation>LOG10</translation>
    </message>
    <message>
        <source>指定峰位归一化</source>
        <translation>Normalize to a given peak</translation>
    </message>
    <message>
        <source>一阶导数</source>
        <translation>First derivative</translation>
    </message>
    <message>
        <source>二阶导数</source>
        <translation>Second derivative</translation>
    </message>
    <message>
        <source>lamdba:  </source>
        <translation>lambda:  </translation>
    </message>
    <message>
        <source>拉曼峰位:</source>
        <translation>Raman peak:</translation>
    </message>
    <message>
        <source>左右冗余:</source>
        <translation>Margin each side:</translation>
    </message>
    <message>
        <source>插值算法:</source>
        <translation>Interpolation method:</translation>
    </message>
    <message>
        <source>插值间隔:</source>
        <translation>Interpolation step:</translation>
    </message>
    <message>
        <source>插值起始:</source>
        <translation>Interpolation start:</translation>
    </message>
    <message>
        <source>插值终点:</source>
        <translation>Interpolation end:</translation>
    </message>
    <message>
        <source>处理算法:</source>
        <translation>Processing method:</translation>
    </message>
    <message>
        <source>平滑算法:</source>
        <translation>Smoothing method:</translation>
    </message>
    <message>
        <source>处理方法:</source>
        <translation>Method:</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>仅在拉曼模式下支持基线处理功能</source>
        <translation>Baseline removal is available in Raman mode only</translation>
    </message>
    <message>
        <source>阶数order:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>权重:</source>
        <translation>Weight:</translation>
    </message>
</context>
<context>
    <name>CollectThread</name>
    <message>
        <source>当前温度:</source>
        <translation>Current temperature:</translation>
    </message>
    <message>
        <source>%1没有驱动，无法自动开关激光。</source>
        <translation>%1 has no driver; the laser cannot be switched automatically.</translation>
    </message>
    <message>
        <source>无法访问光谱仪[%1],请尝试重新连接。</source>
        <translation>Cannot reach spectrometer [%1]; please try reconnecting.</translation>
    </message>
    <message>
        <source>获取光谱失败:</source>
        <translation>Reading the spectrum failed:</translation>
    </message>
    <message>
        <source>[%1]设置DAC通道%2电压失败。</source>
        <translation>[%1] Setting the voltage of DAC channel %2 failed.</translation>
    </message>
    <message>
        <source>[%1]设置GPIO %2失败。</source>
        <translation>[%1] Setting GPIO %2 failed.</translation>
    </message>
    <message>
        <source>获取光谱失败:%1</source>
        <translation>Reading the spectrum failed: %1</translation>
    </message>
    <message>
        <source>激光器在启动时处于开启状态，已关闭</source>
        <translation>The laser was emitting at start-up; it has been switched off.</translation>
    </message>
    <message>
        <source>激光器在启动时处于开启状态，已发送关闭命令，但激光器没有确认</source>
        <translation>The laser was emitting at start-up; the switch-off command was sent, but the laser did not confirm it.</translation>
    </message>
    <message>
        <source>已向激光器发送关闭命令，但激光器没有确认</source>
        <translation>The switch-off command was sent to the laser, but the laser did not confirm it.</translation>
    </message>
</context>
<context>
    <name>CommandReport</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1：完成</source>
        <translation>%1: done</translation>
    </message>
    <message>
        <source>%1：采集中</source>
        <translation>%1: acquiring</translation>
    </message>
    <message>
        <source>%1：未完成</source>
        <translation>%1: not completed</translation>
    </message>
    <message>
        <source>操作完成</source>
        <translation>Operation finished</translation>
    </message>
    <message>
        <source>没有找到合适的光谱仪器设备</source>
        <translation>No suitable spectrometer was found</translation>
    </message>
    <message numerus="yes">
        <source>%1：完成，找到%2台设备</source>
        <translation>
            <numerusform>%1: done, %2 device found</numerusform>
            <numerusform>%1: done, %2 devices found</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：没有找到光谱仪，列出的是模拟光谱仪</source>
        <translation>%1: no spectrometer found, the simulated spectrometer is listed instead</translation>
    </message>
    <message>
        <source>%1：没有找到USB光谱仪，列出的是模拟光谱仪和%2台应答的串口光谱仪</source>
        <translation>%1: no USB spectrometer found, the simulated spectrometer and %2 serial spectrometers that answered are listed</translation>
    </message>
</context>
<context>
    <name>CompensationDriftSetting</name>
    <message>
        <source>温漂控制</source>
        <translation>Drift compensation</translation>
    </message>
    <message>
        <source>设备:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>实时获取温度:</source>
        <translation>Live temperature:</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>温漂系数;</source>
        <translation>Drift coefficient:</translation>
    </message>
    <message>
        <source>获取温漂系数</source>
        <translation>Read coefficient</translation>
    </message>
    <message>
        <source>设置温漂系数</source>
        <translation>Write coefficient</translation>
    </message>
    <message>
        <source>当前温度:%1℃</source>
        <translation>Temperature: %1 °C</translation>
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
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>参数设置失败[%1]</source>
        <translation>Setting the parameter failed [%1]</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>参数设置成功！！！</source>
        <translation>Parameter set!</translation>
    </message>
</context>
<context>
    <name>ConfigManager</name>
    <message>
        <source>设置文件部分损坏，已保留可读的设置，其余恢复默认 %1</source>
        <translation>The settings file was partly damaged; its readable settings were kept and the rest restored to the defaults %1</translation>
    </message>
    <message>
        <source>设置无法写入文件 %1</source>
        <translation>The settings cannot be written to the file %1</translation>
    </message>
    <message>
        <source>设置文件无法读取，已恢复默认设置 %1</source>
        <translation>The settings file %1 cannot be read; the defaults are used</translation>
    </message>
    <message>
        <source>设置文件不是普通文件，设置不会保存 %1</source>
        <translation>The settings file %1 is not a regular file; the settings are not saved</translation>
    </message>
</context>
<context>
    <name>ConstantTempStationWidget</name>
    <message>
        <source>恒温台控制</source>
        <translation>Temperature stage control</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>目标温度</source>
        <translation>Target temperature</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>实际温度</source>
        <translation>Actual temperature</translation>
    </message>
    <message>
        <source>开启温度控制</source>
        <translation>Start temperature control</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>关闭温度控制</source>
        <translation>Stop temperature control</translation>
    </message>
</context>
<context>
    <name>DarkCalibrateDialog</name>
    <message>
        <source>暗光谱校正</source>
        <translation>Dark spectrum calibration</translation>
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
        <translation>Averages:</translation>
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
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>参数写入成功</source>
        <translation>Parameters written</translation>
    </message>
    <message>
        <source>暗噪声参数无法写入设备：像素数须在 1 到 %1 之间。</source>
        <translation>The dark noise parameters cannot be written to the device: the pixel count must be between 1 and %1.</translation>
    </message>
    <message>
        <source>参数传输错误，请重新连接设备</source>
        <translation>Parameter transfer error; please reconnect the device</translation>
    </message>
</context>
<context>
    <name>DataSource</name>
    <message>
        <source>采集图谱-原始谱图</source>
        <translation>Acquired spectrum - raw</translation>
    </message>
    <message>
        <source>采集图谱-扣暗谱图</source>
        <translation>Acquired spectrum - dark subtracted</translation>
    </message>
    <message>
        <source>采集图谱-暗光谱</source>
        <translation>Acquired spectrum - dark spectrum</translation>
    </message>
    <message>
        <source>暗光谱</source>
        <translation>Dark spectrum</translation>
    </message>
    <message>
        <source>采集图谱</source>
        <translation>Acquired spectrum</translation>
    </message>
    <message>
        <source>饱和像素</source>
        <translation>Saturated pixels</translation>
    </message>
</context>
<context>
    <name>DataSourcePanel</name>
    <message>
        <source>没有一个点的值是有限数。</source>
        <translation>No point has a finite value.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 个点的值不是有限数（NaN 或无穷大），未写入文件：%2</source>
        <translation>%1 point(s) whose value is not a finite number (NaN or infinity) were left out of the file: %2</translation>
    </message>
    <message>
        <source>第 %1 点（x = %2，y = %3）</source>
        <translation>point %1 (x = %2, y = %3)</translation>
    </message>
    <message>
        <source>导出不插值透射率</source>
        <translation>Export transmittance without interpolation</translation>
    </message>
    <message>
        <source>导出插值后透射率</source>
        <translation>Export interpolated transmittance</translation>
    </message>
    <message>
        <source>导出1nm间隔插值后透射率</source>
        <translation>Export transmittance interpolated at 1 nm steps</translation>
    </message>
    <message>
        <source>导出反射率</source>
        <translation>Export reflectance</translation>
    </message>
    <message>
        <source>导出插值后反射率</source>
        <translation>Export interpolated reflectance</translation>
    </message>
    <message>
        <source>导出1nm间隔插值后反透射率</source>
        <translation>Export reflectance interpolated at 1 nm steps</translation>
    </message>
    <message>
        <source>导出辐照度</source>
        <translation>Export irradiance</translation>
    </message>
    <message>
        <source>导出插值后辐照度</source>
        <translation>Export interpolated irradiance</translation>
    </message>
    <message>
        <source>导出1nm间隔插值后辐照度</source>
        <translation>Export irradiance interpolated at 1 nm steps</translation>
    </message>
    <message>
        <source>导出不插值吸光度</source>
        <translation>Export absorbance without interpolation</translation>
    </message>
    <message>
        <source>导出插值后吸光度</source>
        <translation>Export interpolated absorbance</translation>
    </message>
    <message>
        <source>导出1nm间隔插值后吸光度</source>
        <translation>Export absorbance interpolated at 1 nm steps</translation>
    </message>
    <message>
        <source>导出扣背景不进行插值且处理后数据</source>
        <translation>Export background-subtracted, processed data without interpolation</translation>
    </message>
    <message>
        <source>导出扣背景插值且处理后数据</source>
        <translation>Export background-subtracted, interpolated and processed data</translation>
    </message>
    <message>
        <source>修改谱图名称</source>
        <translation>Rename spectrum</translation>
    </message>
    <message>
        <source>修改曲线颜色</source>
        <translation>Change curve colour</translation>
    </message>
    <message>
        <source>全选所有谱图</source>
        <translation>Select all spectra</translation>
    </message>
    <message>
        <source>不选所有谱图</source>
        <translation>Deselect all spectra</translation>
    </message>
    <message>
        <source>保存光谱为环境背景</source>
        <translation>Save spectrum as ambient background</translation>
    </message>
    <message>
        <source>清除环境背景</source>
        <translation>Clear ambient background</translation>
    </message>
    <message>
        <source>加入数据库</source>
        <translation>Add to library</translation>
    </message>
    <message>
        <source>检测识别</source>
        <translation>Identify</translation>
    </message>
    <message>
        <source>移除当前数据(不删除磁盘上的数据)</source>
        <translation>Remove current data (files on disk are kept)</translation>
    </message>
    <message>
        <source>导出不插值的原始数据</source>
        <translation>Export raw data without interpolation</translation>
    </message>
    <message>
        <source>导出扣背景后数据</source>
        <translation>Export background-subtracted data</translation>
    </message>
    <message>
        <source>导出1间隔插值后原始数据</source>
        <translation>Export raw data interpolated at steps of 1</translation>
    </message>
    <message>
        <source>批量使用数据处理算法</source>
        <translation>Apply data processing to all</translation>
    </message>
    <message>
        <source>仅对当前光谱使用数据处理算法</source>
        <translation>Apply data processing to the current spectrum only</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>批量导出不插值的原始数据</source>
        <translation>Export all raw data without interpolation</translation>
    </message>
    <message>
        <source>批量导出扣背景后数据</source>
        <translation>Export all background-subtracted data</translation>
    </message>
    <message>
        <source>批量导出处理后数据</source>
        <translation>Export all processed data</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>置顶条目，不能修改</source>
        <translation>Pinned entry; it cannot be changed</translation>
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
        <source>名称不合法</source>
        <translation>Invalid name</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>修改名称失败!</source>
        <translation>Renaming failed!</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose colour</translation>
    </message>
    <message>
        <source>颜色修改失败</source>
        <translation>The colour could not be changed</translation>
    </message>
    <message>
        <source>颜色已修改</source>
        <translation>Colour changed</translation>
    </message>
    <message>
        <source>移除数据</source>
        <translation>Remove data</translation>
    </message>
    <message>
        <source>是否确认移除当前数据。移除操作并不会删除硬盘中的文件</source>
        <translation>Remove the current data? Files on the disk are not deleted</translation>
    </message>
    <message>
        <source>置顶条目，不能删除</source>
        <translation>Pinned entry; it cannot be removed</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>当前没有选中的光谱数据</source>
        <translation>No spectrum is selected</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>数据为空</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>此数据不存在</source>
        <translation>This data does not exist</translation>
    </message>
    <message>
        <source>未知的文件类型</source>
        <translation>Unknown file type</translation>
    </message>
    <message>
        <source>文件未能保存：%1
%2</source>
        <translation>The file could not be saved: %1
%2</translation>
    </message>
    <message>
        <source>MIC File(*.mic);;</source>
        <translation>MIC File(*.mic);;</translation>
    </message>
    <message>
        <source>当前选中的光谱没有任何数据</source>
        <translation>The selected spectrum holds no data</translation>
    </message>
    <message>
        <source>当前没有选中的光谱数据或者当前视图没有任何数据</source>
        <translation>No spectrum is selected, or the current view holds no data</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请勾选需要保存的数据。</source>
        <translation>Check the data to save.</translation>
    </message>
    <message>
        <source>选择保存的路径</source>
        <translation>Choose where to save</translation>
    </message>
    <message>
        <source>取消保存</source>
        <translation>Saving cancelled</translation>
    </message>
    <message>
        <source>末次采集，没有任何数据。</source>
        <translation>Last acquisition: no data.</translation>
    </message>
    <message>
        <source>末次采集，没有任何数据</source>
        <translation>Last acquisition: no data</translation>
    </message>
    <message>
        <source>快速保存失败</source>
        <translation>Quick save failed</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>请在记录栏选择要导出的数据</source>
        <translation>Select the data to export in the records list</translation>
    </message>
    <message>
        <source>数据为空请重新选择</source>
        <translation>No data; please select again</translation>
    </message>
    <message>
        <source>当前坐标轴是【像素】，您将导出【像素】信息，确认继续导出？</source>
        <translation>The axis is now [Pixel]; [Pixel] values will be exported. Continue?</translation>
    </message>
    <message>
        <source>当前坐标轴是【波长】，您将导出【波长】信息，确认继续导出？</source>
        <translation>The axis is now [Wavelength]; [Wavelength] values will be exported. Continue?</translation>
    </message>
    <message>
        <source>当前坐标轴是【拉曼】，您将导出【拉曼】信息，确认继续导出？</source>
        <translation>The axis is now [Raman shift]; [Raman shift] values will be exported. Continue?</translation>
    </message>
    <message>
        <source>当前坐标轴是【波数】，您将导出【波数】信息，确认继续导出？</source>
        <translation>The axis is now [Wavenumber]; [Wavenumber] values will be exported. Continue?</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>导出 不插值数据</source>
        <translation>Export data without interpolation</translation>
    </message>
    <message>
        <source>导出 1nm插值后数据</source>
        <translation>Export data interpolated at 1 nm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不自动保存图谱</source>
        <translation>Do not save spectra automatically</translation>
    </message>
    <message>
        <source>自动保存</source>
        <translation>Save automatically</translation>
    </message>
    <message>
        <source>保存独立文件</source>
        <translation>One file per spectrum</translation>
    </message>
    <message>
        <source>保存一个文件</source>
        <translation>All in one file</translation>
    </message>
    <message>
        <source>叠加显示</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>不叠加图谱</source>
        <translation>No overlay</translation>
    </message>
    <message>
        <source>修改保存路径</source>
        <translation>Change save folder</translation>
    </message>
    <message>
        <source>自动采集设置</source>
        <translation>Automatic acquisition</translation>
    </message>
    <message>
        <source>自动保存设置</source>
        <translation>Automatic saving</translation>
    </message>
    <message>
        <source>叠加显示设置</source>
        <translation>Overlay display</translation>
    </message>
    <message>
        <source>保存帧数:</source>
        <translation>Frames to save:</translation>
    </message>
    <message>
        <source>保存路径</source>
        <translation>Save folder</translation>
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
        <source>激光功率：</source>
        <translation>Laser power:</translation>
    </message>
    <message>
        <source>积分时间：</source>
        <translation>Integration time:</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>请选择保存路径...</source>
        <translation>Choose a save folder...</translation>
    </message>
    <message>
        <source>文件名为空</source>
        <translation>The file name is empty</translation>
    </message>
    <message>
        <source>未知的中心波长,将使用&apos;785.0&apos;nm计算.</source>
        <translation>Unknown centre wavelength; &apos;785.0&apos; nm will be used.</translation>
    </message>
    <message>
        <source>平滑功能被跳过，因为 lambda 必须为奇数</source>
        <translation>Smoothing was skipped because lambda must be odd</translation>
    </message>
    <message>
        <source>尚未选中任何光谱</source>
        <translation>No spectrum is selected yet</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>谱图处理完毕</source>
        <translation>Spectrum processed</translation>
    </message>
    <message>
        <source>数据异常,请检查选中的光谱</source>
        <translation>Invalid data; please check the selected spectrum</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>全部谱图处理完毕</source>
        <translation>All spectra processed</translation>
    </message>
    <message>
        <source>“%1”的结尾不是 .csv、.txt、.dx、.jdx 或 .spc，文件未保存。</source>
        <translation>“%1” does not end in .csv, .txt, .dx, .jdx or .spc; nothing was saved.</translation>
    </message>
    <message>
        <source>导出完成,共%1个文件</source>
        <translation>Export finished, files written: %1</translation>
    </message>
    <message>
        <source>第 %1 个点（x %2，y %3）超出 SPC 文件单精度数值的范围（±3.4e38），文件未保存。</source>
        <translation>point %1 (x %2, y %3) is beyond the range of the single-precision values of an SPC file (±3.4e38); the file was not saved.</translation>
    </message>
</context>
<context>
    <name>DatabasePanel</name>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>查看当前谱图</source>
        <translation>View current spectrum</translation>
    </message>
    <message>
        <source>查看所有谱图</source>
        <translation>View all spectra</translation>
    </message>
    <message>
        <source>查看谱图比较</source>
        <translation>Compare spectra</translation>
    </message>
    <message>
        <source>导出检索结果</source>
        <translation>Export search result</translation>
    </message>
    <message>
        <source>样本数据库</source>
        <translation>Sample library</translation>
    </message>
    <message>
        <source>匹配结果</source>
        <translation>Match result</translation>
    </message>
    <message>
        <source>当前谱图</source>
        <translation>Current spectrum</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>报告导出失败</source>
        <translation>The report could not be exported</translation>
    </message>
    <message>
        <source>相似度</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>导出报告</source>
        <translation>Export report</translation>
    </message>
</context>
<context>
    <name>DbNetworkHelper</name>
    <message>
        <source>连接服务器失败！</source>
        <translation>Connecting to the server failed!</translation>
    </message>
    <message>
        <source>用户名或密码错误！</source>
        <translation>Wrong user name or password!</translation>
    </message>
    <message>
        <source>连接服务器超时！</source>
        <translation>Connecting to the server timed out!</translation>
    </message>
    <message>
        <source>用户名不存在！</source>
        <translation>The user name does not exist!</translation>
    </message>
    <message>
        <source>用户设备被禁止登录！</source>
        <translation>This user&apos;s device is barred from logging in!</translation>
    </message>
    <message>
        <source>未知的错误！</source>
        <translation>Unknown error!</translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <source>波长偏移表（%1 个值）与光谱像素数（%2）不符，本光谱不加波长偏移。</source>
        <translation>The wavelength offset table (%1 values) does not match the spectrum&apos;s pixel count (%2); this spectrum is measured without wavelength offsets.</translation>
    </message>
    <message>
        <source>拉曼模式使用光谱仪 %1（拉曼位移 %2 至 %3 cm⁻¹）；%4 的范围 %5 至 %6 nm 不是拉曼光谱仪的范围</source>
        <translation>Raman mode uses spectrometer %1 (Raman shift %2 to %3 cm⁻¹); the range %5 to %6 nm of %4 is not a Raman spectrometer's</translation>
    </message>
    <message>
        <source>光谱仪 %1 无法测量拉曼光谱：未给出激发波长</source>
        <translation>Spectrometer %1 cannot measure Raman spectra: it states no excitation wavelength</translation>
    </message>
    <message>
        <source>光谱仪 %1 无法测量拉曼光谱：其范围 %2 至 %3 nm 不含激发波长 %4 nm 以上的斯托克斯区</source>
        <translation>Spectrometer %1 cannot measure Raman spectra: its range %2 to %3 nm holds no Stokes side above the %4 nm excitation</translation>
    </message>
    <message>
        <source>图谱</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>采集图谱</source>
        <translation>Acquired spectrum</translation>
    </message>
    <message>
        <source>温度(℃),</source>
        <translation>Temperature (℃),</translation>
    </message>
    <message>
        <source>拉曼位移,</source>
        <translation>Raman shift,</translation>
    </message>
    <message>
        <source>像素,</source>
        <translation>Pixel,</translation>
    </message>
    <message>
        <source>波数,</source>
        <translation>Wavenumber,</translation>
    </message>
    <message>
        <source>波长,</source>
        <translation>Wavelength,</translation>
    </message>
    <message>
        <source>序号,</source>
        <translation>No.,</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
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
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>设备访问异常, 请检查设备!</source>
        <translation>The device cannot be accessed; please check the device!</translation>
    </message>
    <message>
        <source>参考光谱文件保存失败：%1</source>
        <translation>The reference spectrum file could not be saved: %1</translation>
    </message>
    <message>
        <source>导入失败 原因：未生成校准文件</source>
        <translation>Import failed: no calibration file was generated</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>最小积分时间为%1us</source>
        <translation>The shortest integration time is %1 us</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>串口没有打开</source>
        <translation>The serial port is not open</translation>
    </message>
    <message>
        <source>正在连续采集光谱，请先停止采集后再进行操作</source>
        <translation>Continuous acquisition is running. Stop it first.</translation>
    </message>
    <message>
        <source>正在周期采集光谱，请先停止采集后再进行操作</source>
        <translation>Periodic acquisition is running; stop it first</translation>
    </message>
    <message>
        <source>正在采集光谱，请先停止采集后再进行操作</source>
        <translation>A spectrum is being acquired. Stop the acquisition first.</translation>
    </message>
    <message>
        <source>请先采集图谱后才能保存背景</source>
        <translation>Acquire a spectrum before saving the background</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>串口光谱仪扫描</source>
        <translation>Scan serial spectrometers</translation>
    </message>
    <message>
        <source>保存背景</source>
        <translation>Save background</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>保存明光谱</source>
        <translation>Save bright</translation>
    </message>
    <message>
        <source>【标准文件】 数组不满足当前光谱仪设定</source>
        <translation>The [reference file] does not match the current spectrometer&apos;s settings</translation>
    </message>
    <message>
        <source>平滑功能被跳过，因为 lambda 必须为奇数</source>
        <translation>Smoothing was skipped because lambda must be odd</translation>
    </message>
    <message>
        <source>没有设备</source>
        <translation>No device</translation>
    </message>
    <message>
        <source>设备不支持暗光谱基线性校准</source>
        <translation>The device does not support dark baseline calibration</translation>
    </message>
    <message>
        <source>请先进行暗光谱校正。</source>
        <translation>Run the dark spectrum calibration first.</translation>
    </message>
    <message>
        <source>校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。</source>
        <translation>The calibration file does not match this spectrometer; please run the dark spectrum calibration again.</translation>
    </message>
    <message>
        <source>校正文件读取失败, 请重新进行暗光谱校正。</source>
        <translation>The calibration file could not be read; please run the dark spectrum calibration again.</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>设备不支持线性校准</source>
        <translation>The device does not support linearity calibration</translation>
    </message>
    <message>
        <source>未找到线性校准数据</source>
        <translation>No linearity calibration data found</translation>
    </message>
    <message>
        <source>打开串口光谱仪</source>
        <translation>Open serial spectrometer</translation>
    </message>
    <message>
        <source>串口光谱仪打开失败，请检查串口</source>
        <translation>The serial spectrometer could not be opened; please check the serial port</translation>
    </message>
    <message>
        <source>关闭串口光谱仪</source>
        <translation>Close serial spectrometer</translation>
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
        <source>激光常亮</source>
        <translation>Always on</translation>
    </message>
    <message>
        <source>激光关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>激光自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>开LED</source>
        <translation>LED on</translation>
    </message>
    <message>
        <source>关LED</source>
        <translation>LED off</translation>
    </message>
    <message>
        <source>LED自动</source>
        <translation>LED automatic</translation>
    </message>
    <message>
        <source>采集图谱-原始谱图</source>
        <translation>Acquired spectrum - raw</translation>
    </message>
    <message>
        <source>采集图谱-扣暗谱图</source>
        <translation>Acquired spectrum - dark subtracted</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>仅网络设备支持高速外触发模式</source>
        <translation>Only network devices support the high-speed external trigger mode</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>【外部触发模式】会造成光谱仪停滞，且持续等待外部触发，确认继续？</source>
        <translation>[External trigger mode] halts the spectrometer until an external trigger arrives. Continue?</translation>
    </message>
    <message>
        <source>延迟时间不正确</source>
        <translation>Invalid delay time</translation>
    </message>
    <message>
        <source>保持时间不正确</source>
        <translation>Invalid hold time</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>激 光 器:</source>
        <translation>Laser:</translation>
    </message>
    <message>
        <source>板载 激光器接口</source>
        <translation>Onboard laser interface</translation>
    </message>
    <message>
        <source>USB 激光器接口</source>
        <translation>USB laser interface</translation>
    </message>
    <message>
        <source>532串口 激光器接口</source>
        <translation>532 serial laser interface</translation>
    </message>
    <message>
        <source>USB转串口 激光器接口</source>
        <translation>USB-to-serial laser interface</translation>
    </message>
    <message>
        <source>手动 激光器接口</source>
        <translation>Manual laser interface</translation>
    </message>
    <message>
        <source>激光器类型:</source>
        <translation>Laser type:</translation>
    </message>
    <message>
        <source>中心波长(nm):</source>
        <translation>Centre wavelength (nm):</translation>
    </message>
    <message>
        <source>功率(mW):</source>
        <translation>Power (mW):</translation>
    </message>
    <message>
        <source>状态:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>光谱仪</source>
        <translation>Spectrometers</translation>
    </message>
    <message>
        <source>光 谱 仪:</source>
        <translation>Spectrometer:</translation>
    </message>
    <message>
        <source>积分时间:</source>
        <translation>Integration time:</translation>
    </message>
    <message>
        <source>平均次数:</source>
        <translation>Averages:</translation>
    </message>
    <message>
        <source>像素平滑:</source>
        <translation>Boxcar width:</translation>
    </message>
    <message>
        <source>硬件</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>累计积分:</source>
        <translation>Segmented integration:</translation>
    </message>
    <message>
        <source>检测器曝光时间(ms):</source>
        <translation>Slice time (ms):</translation>
    </message>
    <message>
        <source>无光闸</source>
        <translation>No shutter</translation>
    </message>
    <message>
        <source>光谱仪GPIO1光闸</source>
        <translation>Spectrometer GPIO1 shutter</translation>
    </message>
    <message>
        <source>光谱仪GPIO2光闸</source>
        <translation>Spectrometer GPIO2 shutter</translation>
    </message>
    <message>
        <source>光谱仪PWM1光闸</source>
        <translation>Spectrometer PWM1 shutter</translation>
    </message>
    <message>
        <source>光谱仪PWM2光闸</source>
        <translation>Spectrometer PWM2 shutter</translation>
    </message>
    <message>
        <source>外部串口光闸</source>
        <translation>External serial shutter</translation>
    </message>
    <message>
        <source>光闸采暗:</source>
        <translation>Dark via shutter:</translation>
    </message>
    <message>
        <source>暗光谱基线校准:</source>
        <translation>Dark baseline calibration:</translation>
    </message>
    <message>
        <source>非线性校准:</source>
        <translation>Non-linearity calibration:</translation>
    </message>
    <message>
        <source>板载LED:</source>
        <translation>Onboard LED:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>常量</source>
        <translation>Constant</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>自动积分时间</source>
        <translation>Automatic integration time</translation>
    </message>
    <message>
        <source>期望最高强度</source>
        <translation>Target peak intensity</translation>
    </message>
    <message>
        <source>高速帧信息</source>
        <translation>High-speed frame information</translation>
    </message>
    <message>
        <source>帧号:</source>
        <translation>Frame number:</translation>
    </message>
    <message>
        <source>帧间隔:</source>
        <translation>Frame interval:</translation>
    </message>
    <message>
        <source>清除计数</source>
        <translation>Reset count</translation>
    </message>
    <message>
        <source>光谱仪模式选择</source>
        <translation>Spectrometer mode</translation>
    </message>
    <message>
        <source>普通模式</source>
        <translation>Normal mode</translation>
    </message>
    <message>
        <source>高速连续模式</source>
        <translation>High-speed continuous mode</translation>
    </message>
    <message>
        <source>外部触发模式</source>
        <translation>External trigger mode</translation>
    </message>
    <message>
        <source>异步复位外部触发模式</source>
        <translation>Asynchronous-reset external trigger mode</translation>
    </message>
    <message>
        <source>高速连续外部触发模式</source>
        <translation>High-speed continuous external trigger mode</translation>
    </message>
    <message>
        <source>采集模式:</source>
        <translation>Acquisition mode:</translation>
    </message>
    <message>
        <source>外触发绘图间隔:</source>
        <translation>External trigger plot interval:</translation>
    </message>
    <message>
        <source>每帧绘图</source>
        <translation>Plot every frame</translation>
    </message>
    <message>
        <source>不绘图</source>
        <translation>No plotting</translation>
    </message>
    <message>
        <source>外部触发延迟:</source>
        <translation>External trigger delay:</translation>
    </message>
    <message>
        <source>连续采集间隔(ms):</source>
        <translation>Continuous acquisition interval (ms):</translation>
    </message>
    <message>
        <source>每次采集
氙灯闪烁次数</source>
        <translation>Xenon lamp flashes
per acquisition</translation>
    </message>
    <message>
        <source>USB 光谱仪接口</source>
        <translation>USB spectrometer interface</translation>
    </message>
    <message>
        <source>串口 光谱仪接口</source>
        <translation>Serial spectrometer interface</translation>
    </message>
    <message>
        <source>软件 计算平均</source>
        <translation>Software averaging</translation>
    </message>
    <message>
        <source>钨灯开启</source>
        <translation>Tungsten lamp on</translation>
    </message>
    <message>
        <source>钨灯关闭</source>
        <translation>Tungsten lamp off</translation>
    </message>
    <message>
        <source>钨灯开关</source>
        <translation>Tungsten lamp switch</translation>
    </message>
    <message>
        <source>在线采样光源:</source>
        <translation>Online sampling light source:</translation>
    </message>
    <message>
        <source>离线采样光源:</source>
        <translation>Offline sampling light source:</translation>
    </message>
    <message>
        <source>周期保存文件名不正确</source>
        <translation>Invalid file name for periodic saving</translation>
    </message>
    <message>
        <source>保存文件失败: %1</source>
        <translation>Saving the file failed: %1</translation>
    </message>
    <message>
        <source>辐射计算需要先保存暗光谱</source>
        <translation>Irradiance calculation needs a saved dark spectrum first</translation>
    </message>
    <message>
        <source>信号太差,请检查探头。</source>
        <translation>The signal is too weak; please check the probe.</translation>
    </message>
    <message>
        <source>信号太强, 降低积分时间。</source>
        <translation>The signal is too strong; reduce the integration time.</translation>
    </message>
    <message>
        <source>信号较差,增加积分时间重新采集。</source>
        <translation>The signal is weak; increase the integration time and acquire again.</translation>
    </message>
    <message>
        <source>无法创建文件夹: %1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
    <message>
        <source>参比光谱</source>
        <translation>reference spectrum</translation>
    </message>
    <message>
        <source>参比暗光谱</source>
        <translation>reference dark spectrum</translation>
    </message>
    <message>
        <source>暗光谱</source>
        <translation>Dark spectrum</translation>
    </message>
    <message>
        <source>已保存%1：最后一帧光谱，积分时间 %2，平均 %3 次</source>
        <translation>Stored the %1: the last frame, integration time %2, averages %3</translation>
    </message>
    <message>
        <source>暗光谱（积分时间 %1，平均 %2 次）与当前光谱（积分时间 %3，平均 %4 次）不一致，请重新保存暗光谱</source>
        <translation>The dark (integration time %1, averages %2) does not match the current spectrum (integration time %3, averages %4): save the dark again</translation>
    </message>
    <message>
        <source>未导入辐射定标文件，辐照度无法计算</source>
        <translation>No radiometric calibration is loaded: irradiance cannot be computed</translation>
    </message>
    <message>
        <source>参比光谱与其暗光谱相同，无法计算比值：请将参比放入光路后重新保存参比光谱</source>
        <translation>The reference equals its dark, so no ratio can be computed: put the reference in the light path and save the reference again</translation>
    </message>
    <message>
        <source>尚未保存参比光谱，比值以采集的第一帧光谱为参比</source>
        <translation>No reference saved yet: the ratio is taken against the first acquired frame</translation>
    </message>
    <message>
        <source>参比光谱有 %1 个像素等于暗光谱，这些像素的比值无法计算</source>
        <translation>Pixels of the reference equal to its dark: %1; their ratio cannot be computed</translation>
    </message>
    <message>
        <source>光谱饱和：积分时间 %1 下有像素达到满量程，请降低积分时间</source>
        <translation>Saturated: pixels reach full scale at an integration time of %1; lower the integration time</translation>
    </message>
    <message>
        <source>串口光谱仪已关闭</source>
        <translation>Serial spectrometer closed</translation>
    </message>
    <message>
        <source>没有找到串口光谱仪</source>
        <translation>No serial spectrometer was found</translation>
    </message>
    <message>
        <source>找到%1个串口，请在设备列表中选择串口光谱仪</source>
        <translation>%1 serial ports found; select the serial spectrometer in the device list</translation>
    </message>
    <message>
        <source>串口光谱仪已打开：%1</source>
        <translation>Serial spectrometer opened: %1</translation>
    </message>
    <message>
        <source>单位已改为%1</source>
        <translation>Unit changed to %1</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>Integration time</translation>
    </message>
    <message>
        <source>积分时间为%1，确定开始采集？</source>
        <translation>The integration time is %1. Start the acquisition?</translation>
    </message>
    <message>
        <source>已向激光器发送关闭命令，但激光器没有确认</source>
        <translation>The switch-off command was sent to the laser, but the laser did not confirm it.</translation>
    </message>
    <message>
        <source>关闭未确认</source>
        <translation>Off not confirmed</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>光谱仪没有给出光谱</source>
        <translation>The spectrometer gave no spectrum</translation>
    </message>
    <message>
        <source>没有收到外触发信号，光谱仪没有给出光谱</source>
        <translation>No external trigger arrived: the spectrometer gave no spectrum</translation>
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
    <message>
        <source>快速保存路径为空</source>
        <translation>The quick save folder is empty</translation>
    </message>
    <message>
        <source>光谱仪未接受同步模式%1(错误码%2)。</source>
        <translation>The spectrometers did not accept synchronisation mode %1 (error code %2).</translation>
    </message>
</context>
<context>
    <name>DialogSemiQuantitative</name>
    <message>
        <source>新增一行</source>
        <translation>Add row</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DialogSemiQuantitativeDataTest</name>
    <message>
        <source>Test所需数据及其对应的浓度</source>
        <translation>Test data and their concentrations</translation>
    </message>
    <message>
        <source>Test物质浓度(mg/kg)</source>
        <translation>Test concentration (mg/kg)</translation>
    </message>
    <message>
        <source>数据所在文件夹</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>信息请输入完整</source>
        <translation>Please complete the information</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
</context>
<context>
    <name>DialogSemiQuantitativePeak</name>
    <message>
        <source>标志峰位</source>
        <translation>Marker peaks</translation>
    </message>
    <message>
        <source>必需检出</source>
        <translation>Required</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>标志峰位(cm-1)</source>
        <translation>Marker peak (cm-1)</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>DiscoverNetworkDeviceDialog</name>
    <message>
        <source>The timeout did not connect.</source>
        <translation>The timeout did not connect.</translation>
    </message>
    <message>
        <source>打开设备失败</source>
        <translation>Opening the device failed</translation>
    </message>
    <message>
        <source>关闭设备失败</source>
        <translation>Closing the device failed</translation>
    </message>
    <message>
        <source>连接中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>断开连接中...</source>
        <translation>Disconnecting...</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>网络光谱仪管理</source>
        <translation>Network spectrometers</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>设备IP</source>
        <translation>Device IP</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>全部连接</source>
        <translation>Connect all</translation>
    </message>
    <message>
        <source>全部断开</source>
        <translation>Disconnect all</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>正在连接...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>正在断开连接...</source>
        <translation>Disconnecting...</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>设备 IP[%1] 与网卡[%2] IP[%3]不在同一子网下,无法正常连接,是否立即修改？</source>
        <translation>Device IP [%1] is not in the subnet of network card [%2] IP [%3], so it cannot connect. Change it now?</translation>
    </message>
    <message>
        <source>设置IP失败，请使用管理员权限运行软件后重试。或者手动修改网卡[%1]IP</source>
        <translation>Setting the IP failed. Run the software with administrator rights and try again, or change the IP of network card [%1] by hand</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>修改网卡[%1]IP成功,新IP为[%2]。</source>
        <translation>The IP of network card [%1] was changed; the new IP is [%2].</translation>
    </message>
</context>
<context>
    <name>ExportDataFotmatDlg</name>
    <message>
        <source>导出数据格式设置</source>
        <translation>Export data format</translation>
    </message>
    <message>
        <source>向上取整</source>
        <translation>Round up</translation>
    </message>
    <message>
        <source>向下取整</source>
        <translation>Round down</translation>
    </message>
    <message>
        <source>四舍五入</source>
        <translation>Round to nearest</translation>
    </message>
    <message>
        <source>截断（朝零方向）</source>
        <translation>Truncate (toward zero)</translation>
    </message>
    <message>
        <source>起始点大于截止点配置将不生效</source>
        <translation>A start point greater than the end point is ignored</translation>
    </message>
</context>
<context>
    <name>ExportDataFotmatDlgClass</name>
    <message>
        <source>ExportDataFotmatDlg</source>
        <translation>Export data format</translation>
    </message>
    <message>
        <source>X轴裁剪</source>
        <translation>X-axis cropping</translation>
    </message>
    <message>
        <source>起始点:</source>
        <translation>Start point:</translation>
    </message>
    <message>
        <source>截止点:</source>
        <translation>End point:</translation>
    </message>
    <message>
        <source>Y轴数据取整</source>
        <translation>Y-axis rounding</translation>
    </message>
    <message>
        <source>取整模式:</source>
        <translation>Rounding mode:</translation>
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
    <name>Fastsave</name>
    <message>
        <source>快速保存缓存已满, 之后的帧未保存</source>
        <translation>The quick save buffer is full; later frames were not saved</translation>
    </message>
    <message>
        <source>快速保存: 写入%1帧, 丢失%2帧</source>
        <translation>Quick save: frames written %1, frames lost %2</translation>
    </message>
    <message>
        <source>保存文件名不正确</source>
        <translation>Invalid file name for saving</translation>
    </message>
    <message>
        <source>无法创建文件夹: %1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
    <message>
        <source>快速保存失败: %1</source>
        <translation>Quick save failed: %1</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>拉曼位移</source>
        <translation>Raman shift</translation>
    </message>
    <message>
        <source>波数</source>
        <translation>Wavenumber</translation>
    </message>
    <message>
        <source>波长</source>
        <translation>wavelength</translation>
    </message>
</context>
<context>
    <name>FileReaderManager</name>
    <message>
        <source>缺少 ##X_AXIS:WAVELENGTH 大写标记</source>
        <translation>Missing the upper-case mark ##X_AXIS:WAVELENGTH</translation>
    </message>
    <message>
        <source>缺少 ##COLUMN: 大写标记</source>
        <translation>Missing the upper-case mark ##COLUMN:</translation>
    </message>
    <message>
        <source>缺少 ##ROW: 大写标记</source>
        <translation>Missing the upper-case mark ##ROW:</translation>
    </message>
    <message>
        <source>图谱图像：</source>
        <translation>Spectrum image: </translation>
    </message>
    <message>
        <source>中心波长：</source>
        <translation>Centre wavelength: </translation>
    </message>
    <message>
        <source>激光功率：</source>
        <translation>Laser power: </translation>
    </message>
    <message>
        <source>积分时间：</source>
        <translation>Integration time: </translation>
    </message>
    <message>
        <source>未知的中心波长,将使用&apos;785.0&apos;nm计算.</source>
        <translation>Unknown centre wavelength; &apos;785.0&apos; nm will be used.</translation>
    </message>
    <message>
        <source>no file chosen</source>
        <translation>no file chosen</translation>
    </message>
    <message>
        <source>the report could not be written completely</source>
        <translation>the report could not be written completely</translation>
    </message>
    <message>
        <source>the report cannot be laid out</source>
        <translation>the report cannot be laid out</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>需要对导入的谱图进行‘数据处理’吗？</source>
        <translation>Apply &apos;data processing&apos; to the imported spectra?</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>以下文件无法导入：</source>
        <translation>The following files cannot be imported:</translation>
    </message>
    <message>
        <source>no line holds an x and a y value</source>
        <translation>no line holds an x and a y value</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>it holds %1 point(s), a spectrum needs at least 2</source>
        <translation>it holds %1 point(s), a spectrum needs at least 2</translation>
    </message>
    <message>
        <source>its values cannot be read</source>
        <translation>its values cannot be read</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>not a regular file: %1</source>
        <translation>not a regular file: %1</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>cannot open %1</translation>
    </message>
    <message>
        <source>%1 holds no line of numbers</source>
        <translation>%1 holds no line of numbers</translation>
    </message>
    <message>
        <source>%1 of %2 spectra read; spectrum %3: %4</source>
        <translation>%1 of %2 spectra read; spectrum %3: %4</translation>
    </message>
    <message>
        <source>1 spectrum read: an old-format file with several spectra gives no count of them</source>
        <translation>1 spectrum read: an old-format file with several spectra gives no count of them</translation>
    </message>
    <message>
        <source>它的类型未知：仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件。</source>
        <translation>its type is unknown: only JCAMP, CSV, TXT, SPC and MIC files are supported.</translation>
    </message>
    <message>
        <source>以下文件导入时数值被改动：</source>
        <translation>The values of the following files were changed on import:</translation>
    </message>
    <message>
        <source>它不是 SPC 文件（版本字节未知）。</source>
        <translation>it is not an SPC file (unknown version byte).</translation>
    </message>
    <message>
        <source>它的文件头已损坏。</source>
        <translation>its header is damaged.</translation>
    </message>
    <message>
        <source>它比文件头给出的点数短。</source>
        <translation>it is shorter than the point count its header gives.</translation>
    </message>
    <message>
        <source>它的子谱目录已损坏。</source>
        <translation>its directory of sub-spectra is damaged.</translation>
    </message>
    <message>
        <source>spectrum %1: %2</source>
        <translation>spectrum %1: %2</translation>
    </message>
    <message>
        <source>it holds X-Y pairs: %1 subfile(s), each with its own X values, %2 point(s) in the first; only files with one X axis for all subfiles are read</source>
        <translation>it holds X-Y pairs: %1 subfile(s), each with its own X values, %2 point(s) in the first; only files with one X axis for all subfiles are read</translation>
    </message>
    <message>
        <source>文件有 %1 MB，超过导入可读的 %2 MB，未读取。</source>
        <translation>the file is %1 MB, more than the %2 MB the import reads; it was not read.</translation>
    </message>
    <message>
        <source>文件无法打开。</source>
        <translation>the file cannot be opened.</translation>
    </message>
    <message>
        <source>文件读取失败：%1</source>
        <translation>the file could not be read: %1</translation>
    </message>
    <message>
        <source>导入已取消，文件未读取。</source>
        <translation>the import was cancelled; the file was not read.</translation>
    </message>
    <message>
        <source>文件在读取时被改动（大小或修改时间不同），未导入。</source>
        <translation>the file changed while it was read (its size or modification time differs); it was not imported.</translation>
    </message>
    <message>
        <source>内存不足，文件无法读取。</source>
        <translation>there is not enough memory to read the file.</translation>
    </message>
    <message>
        <source>第 %1 个点的值不是有限数（NaN 或无穷大），文件未导入。</source>
        <translation>the value of point %1 is not a finite number (NaN or infinity); the file was not imported.</translation>
    </message>
    <message>
        <source>%1 个低于 -10000 的强度值已改为 -10000。</source>
        <translation>%1 intensity value(s) below -10000 were raised to -10000.</translation>
    </message>
    <message>
        <source>%1 个点的值为 NaN（未测得），未导入：第 %2 行。</source>
        <translation>%1 point(s) with the value NaN (not measured) were left out: line(s) %2.</translation>
    </message>
    <message>
        <source>导入光谱数据</source>
        <translation>Import spectra</translation>
    </message>
    <message>
        <source>正在读取 %1 …</source>
        <translation>Reading %1 …</translation>
    </message>
    <message>
        <source>文件无法读取：%1</source>
        <translation>the file cannot be read: %1</translation>
    </message>
    <message>
        <source>文件无法读取。</source>
        <translation>the file cannot be read.</translation>
    </message>
    <message>
        <source>第 %1 行的“%2”不是有限数（NaN 或无穷大），文件未导入。</source>
        <translation>line %1: “%2” is not a finite number (NaN or infinity); the file was not imported.</translation>
    </message>
    <message>
        <source>第 %1 行是压缩的 JCAMP-DX 数据（SQZ、DIF、DUP、PAC），不支持读取。</source>
        <translation>line %1 holds compressed JCAMP-DX data (SQZ, DIF, DUP, PAC), which is not read.</translation>
    </message>
    <message>
        <source>第 %1 行的“%2”不是数值。</source>
        <translation>line %1: “%2” is not a number.</translation>
    </message>
    <message>
        <source>第 %1 行的“%2”超出数值范围。</source>
        <translation>line %1: “%2” is out of range.</translation>
    </message>
    <message>
        <source>第 %1 行有一个 x 值缺少对应的 y 值。</source>
        <translation>line %1 holds an x value without its y value.</translation>
    </message>
    <message>
        <source>第 %1 行的 NPOINTS“%2”不是点数。</source>
        <translation>line %1: NPOINTS “%2” is not a point count.</translation>
    </message>
    <message>
        <source>第 %1 行的 %2“%3”不是可用的系数。</source>
        <translation>line %1: %2 “%3” is not a usable factor.</translation>
    </message>
    <message>
        <source>第 %1 行的数据表格式“%2”不受支持。</source>
        <translation>line %1: the data table form “%2” is not supported.</translation>
    </message>
    <message>
        <source>它是复合（LINK）文件，其数据块中没有谱图：没有 XYDATA 或 XYPOINTS 数据。</source>
        <translation>it is a compound (LINK) file whose blocks hold no spectrum: no XYDATA or XYPOINTS data.</translation>
    </message>
    <message>
        <source>文件中没有 XYDATA 或 XYPOINTS 数据。</source>
        <translation>the file holds no XYDATA or XYPOINTS data.</translation>
    </message>
    <message>
        <source>文件中的谱图没有数据点。</source>
        <translation>the spectrum of the file holds no points.</translation>
    </message>
    <message>
        <source>第 %1 个数据块没有数据点。</source>
        <translation>block %1 holds no points.</translation>
    </message>
    <message>
        <source>文件只有 %1 个点，而不是声明的 %2 个。</source>
        <translation>the file holds %1 of the %2 points it declares.</translation>
    </message>
    <message>
        <source>第 %1 个数据块只有 %2 个点，而不是声明的 %3 个。</source>
        <translation>block %1 holds %2 of the %3 points it declares.</translation>
    </message>
    <message>
        <source>它无法按 JCAMP-DX 读取（%1）。</source>
        <translation>it does not read as JCAMP-DX (%1).</translation>
    </message>
    <message>
        <source>文件不存在。</source>
        <translation>the file does not exist.</translation>
    </message>
    <message>
        <source>x 轴的第 %1 个值不是有限数（NaN 或无穷大），文件未导入。</source>
        <translation>value %1 of the x axis is not a finite number (NaN or infinity); the file was not imported.</translation>
    </message>
    <message>
        <source>第 %1 行第 %2 列的扫描点的第 %3 个值不是有限数（NaN 或无穷大），文件未导入。</source>
        <translation>value %3 of the scan point at row %1, column %2 is not a finite number (NaN or infinity); the file was not imported.</translation>
    </message>
    <message>
        <source>日期时间：</source>
        <translation>Date and time: </translation>
    </message>
    <message>
        <source>光谱仪：</source>
        <translation>Spectrometer: </translation>
    </message>
    <message>
        <source>平均次数：</source>
        <translation>Averages: </translation>
    </message>
    <message>
        <source>横轴：</source>
        <translation>X axis: </translation>
    </message>
    <message>
        <source>纵轴：</source>
        <translation>Y axis: </translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）以分号分隔各列并以逗号作小数点（以德语等区域设置导出的表格）；请以句点作小数点、以逗号分隔 x 和 y 再导出。</source>
        <translation>line %1 (“%2”) separates its columns with semicolons and uses a comma as decimal mark (a spreadsheet exported in a locale such as German); export it again with a point as decimal mark and commas between x and y.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）以分号分隔各列；请以逗号、制表符或空格分隔 x 和 y。</source>
        <translation>line %1 (“%2”) separates its columns with semicolons; separate x and y with a comma, a tab or blanks.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）以逗号作小数点；请以句点作小数点。</source>
        <translation>line %1 (“%2”) uses a comma as decimal mark; use a point.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）有空的数值栏；每行需要 x 和 y 两个数值。</source>
        <translation>line %1 (“%2”) has an empty field; each line needs an x and a y value.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）只有一个数值；每行需要 x 和 y 两个数值。</source>
        <translation>line %1 (“%2”) holds one value; each line needs an x and a y value.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）有 %3 列；光谱文件只读两列：x 和 y。</source>
        <translation>line %1 (“%2”) holds %3 columns; a spectrum file is read with two: x and y.</translation>
    </message>
    <message>
        <source>文件含有零字节，不是文本文件（CSV、TXT）。</source>
        <translation>the file holds zero bytes: it is no text (CSV, TXT) file.</translation>
    </message>
    <message>
        <source>第 %1 行（“%2”）在数据之中，却不是数值；文件未导入。</source>
        <translation>line %1 (“%2”) stands among the data but holds no numbers; the file was not imported.</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose a folder</translation>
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
    <name>FirmwareUpgradesDialog</name>
    <message>
        <source>光谱仪固件升级</source>
        <translation>Spectrometer firmware upgrade</translation>
    </message>
    <message>
        <source>光谱仪:</source>
        <translation>Spectrometer:</translation>
    </message>
    <message>
        <source>升级文件:</source>
        <translation>Upgrade file:</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>升级进度:</source>
        <translation>Upgrade progress:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>选择升级文件, 文件请小于4MB</source>
        <translation>Choose the upgrade file (smaller than 4 MB)</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>文件需要小于4MB</source>
        <translation>The file must be smaller than 4 MB</translation>
    </message>
    <message>
        <source>错误:升级文件不存在，请检查所选路径。</source>
        <translation>Error: the upgrade file does not exist; please check the chosen path.</translation>
    </message>
    <message>
        <source>升级成功, 新固件在设备断电重启后生效。</source>
        <translation>Upgrade finished; the new firmware takes effect after the device is power-cycled.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>升级失败</source>
        <translation>Upgrade failed</translation>
    </message>
    <message>
        <source>升级不可中断!</source>
        <translation>The upgrade cannot be interrupted!</translation>
    </message>
</context>
<context>
    <name>GradeProgressBar</name>
    <message>
        <source>光谱质量：</source>
        <translation>Spectrum quality:</translation>
    </message>
</context>
<context>
    <name>GraphicItemColorDialog</name>
    <message>
        <source>当前颜色</source>
        <translation>Current colour</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose colour</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>设置图例颜色</source>
        <translation>Set legend colours</translation>
    </message>
</context>
<context>
    <name>HttpConnectSetting</name>
    <message>
        <source>LIMS上传</source>
        <translation>LIMS upload</translation>
    </message>
    <message>
        <source>分析人: </source>
        <translation>Analyst: </translation>
    </message>
    <message>
        <source>任务id: </source>
        <translation>Task ID: </translation>
    </message>
    <message>
        <source>样品类型: </source>
        <translation>Sample type: </translation>
    </message>
    <message>
        <source>样品编号: </source>
        <translation>Sample No.: </translation>
    </message>
    <message>
        <source>开始时间: </source>
        <translation>Start time: </translation>
    </message>
    <message>
        <source>测试次数: </source>
        <translation>Test count: </translation>
    </message>
    <message>
        <source>地址: </source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>设备位号: </source>
        <translation>Equipment No.: </translation>
    </message>
    <message>
        <source>分析项目: </source>
        <translation>Analysis item: </translation>
    </message>
    <message>
        <source>分析结果: </source>
        <translation>Analysis result: </translation>
    </message>
    <message>
        <source>单位: </source>
        <translation>Unit: </translation>
    </message>
    <message>
        <source>结束时间: </source>
        <translation>End time: </translation>
    </message>
    <message>
        <source>发送信息</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>发送地址为空</source>
        <translation>The send address is empty</translation>
    </message>
    <message>
        <source>发送数据失败,请核对网络地址</source>
        <translation>Sending failed, please check the network address</translation>
    </message>
    <message>
        <source>发送数据成功</source>
        <translation>Data sent</translation>
    </message>
</context>
<context>
    <name>IntensityCalibrateDialog</name>
    <message>
        <source>拉曼Y轴校正</source>
        <translation>Raman Y-axis calibration</translation>
    </message>
    <message>
        <source>校准设备: %1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>校准介质:SRM2241</source>
        <translation>Standard: SRM2241</translation>
    </message>
    <message>
        <source>开始校准</source>
        <translation>Start calibration</translation>
    </message>
    <message>
        <source>导入校准文件</source>
        <translation>Import calibration file</translation>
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
        <source>请在记录栏选择785nm下采集的SRM2241光谱</source>
        <translation>Select an SRM2241 spectrum measured at 785 nm in the record list</translation>
    </message>
    <message>
        <source>数据为空请重新选择</source>
        <translation>The record holds no data; please select another</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>校准文件写入失败</source>
        <translation>The calibration file could not be written</translation>
    </message>
    <message>
        <source>光谱数据无效请重新选择</source>
        <translation>The spectrum data are not valid; please select another</translation>
    </message>
    <message>
        <source>选择校准文件</source>
        <translation>Select calibration file</translation>
    </message>
    <message>
        <source>校准文件与设备[%1]不匹配.</source>
        <translation>The calibration file does not match the device [%1].</translation>
    </message>
    <message>
        <source>校准完成</source>
        <translation>Calibration finished</translation>
    </message>
    <message>
        <source>重启软件后，校准才生效。</source>
        <translation>The calibration takes effect after the software restarts.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>文件已导入,重启软件后,校准才生效。</source>
        <translation>The file was imported; the calibration takes effect after the software restarts.</translation>
    </message>
</context>
<context>
    <name>LibraryEntryDraft</name>
    <message>
        <source>可燃烧:是</source>
        <translation>Flammable:yes</translation>
    </message>
    <message>
        <source>可燃烧:否</source>
        <translation>Flammable:no</translation>
    </message>
    <message>
        <source>光漂白:是</source>
        <translation>Photobleaching:yes</translation>
    </message>
    <message>
        <source>光漂白:否</source>
        <translation>Photobleaching:no</translation>
    </message>
    <message>
        <source>测试条件:</source>
        <translation>Test conditions:</translation>
    </message>
    <message>
        <source>拉曼特性:</source>
        <translation>Raman properties:</translation>
    </message>
</context>
<context>
    <name>LightCalibrateDialog</name>
    <message>
        <source>明光谱校正</source>
        <translation>Bright spectrum calibration</translation>
    </message>
    <message>
        <source>导入标准光谱数据</source>
        <translation>Import standard spectrum</translation>
    </message>
    <message>
        <source>采集标准明</source>
        <translation>Acquire bright spectrum</translation>
    </message>
    <message>
        <source>确定校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>标准光谱数据对应积分时间(ms):</source>
        <translation>Integration time of the standard spectrum (ms):</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>数据导入成功</source>
        <translation>Data imported</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请输入积分时间</source>
        <translation>Enter the integration time</translation>
    </message>
    <message>
        <source>请先导入标准光谱</source>
        <translation>Import the standard spectrum first</translation>
    </message>
    <message>
        <source>数据采集成功</source>
        <translation>Spectrum acquired</translation>
    </message>
    <message>
        <source>请先重新采集</source>
        <translation>Acquire the spectrum again</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>请先进行暗光谱校正。</source>
        <translation>Run the dark spectrum calibration first.</translation>
    </message>
    <message>
        <source>校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。</source>
        <translation>The calibration file does not match this spectrometer; please run the dark spectrum calibration again.</translation>
    </message>
    <message>
        <source>请重新导入参数</source>
        <translation>Import the parameters again</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>相邻像元相应校准失败</source>
        <translation>Pixel response calibration failed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>相邻像元相应校准成功</source>
        <translation>Pixel response calibration succeeded</translation>
    </message>
    <message>
        <source>请导入光谱数据</source>
        <translation>Import the spectrum data</translation>
    </message>
    <message>
        <source>请采集标准明光谱</source>
        <translation>Acquire the bright standard spectrum</translation>
    </message>
    <message>
        <source>校准文件写入失败</source>
        <translation>The calibration file could not be written</translation>
    </message>
    <message>
        <source>校准成功</source>
        <translation>Calibration succeeded</translation>
    </message>
</context>
<context>
    <name>LightSource</name>
    <message>
        <source>USB激光器</source>
        <translation>USB laser</translation>
    </message>
    <message>
        <source>串口激光器</source>
        <translation>Serial laser</translation>
    </message>
    <message>
        <source>USB转串口激光器</source>
        <translation>USB-to-serial laser</translation>
    </message>
    <message>
        <source>光谱仪内置激光器</source>
        <translation>Spectrometer built-in laser</translation>
    </message>
    <message>
        <source>光谱仪LED光源</source>
        <translation>Spectrometer LED light source</translation>
    </message>
    <message>
        <source>触发闪光光源</source>
        <translation>Triggered flash light source</translation>
    </message>
    <message>
        <source>手动激光器</source>
        <translation>Manual laser</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>登陆服务器</source>
        <translation>Log in to server</translation>
    </message>
    <message>
        <source>登  陆</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>密  码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>服务器:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>最后一帧光谱是在激光（或LED）打开时采集的，含有光信号，不是暗光谱。仍要保存为暗背景吗？</source>
        <translation>The last spectrum was taken with the laser (or LED) on: it holds light and is not a dark spectrum. Save it as the dark background anyway?</translation>
    </message>
    <message>
        <source>激光（或LED）正在打开，光谱含有光信号，不是暗光谱。仍要保存为暗背景吗？</source>
        <translation>The laser (or LED) is on: the spectrum holds light and is not a dark spectrum. Save it as the dark background anyway?</translation>
    </message>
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
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>仅支持制冷型光谱仪，如果您的光谱仪不是制冷型光谱仪，会造成软件卡顿，确认继续？</source>
        <translation>Only cooled spectrometers are supported; with an uncooled spectrometer the software may stall. Continue?</translation>
    </message>
    <message>
        <source>请选择TEC类型</source>
        <translation>Choose the TEC type</translation>
    </message>
    <message>
        <source>板载</source>
        <translation>Onboard</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？</source>
        <translation>The X axis is in wavelength mode; make sure the imported files hold [Wavelength] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？</source>
        <translation>The X axis is in pixel mode; make sure the imported files hold [Raman shift] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于像素模式，请确认导入文件中包含【像素】信息，确认继续导入吗？</source>
        <translation>The X axis is in pixel mode; make sure the imported files hold [Pixel] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于拉曼位移模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？</source>
        <translation>The X axis is in Raman shift mode; make sure the imported files hold [Raman shift] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于波数模式，请确认导入文件中包含【波数】信息，确认继续导入吗？</source>
        <translation>The X axis is in wavenumber mode; make sure the imported files hold [Wavenumber] values. Continue importing?</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>当前导入文件类型错误！仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件</source>
        <translation>Wrong file type! Only JCAMP, CSV, TXT, SPC and MIC files can be imported</translation>
    </message>
    <message>
        <source>参与矫正的标准峰: </source>
        <translation>Reference peaks used: </translation>
    </message>
    <message>
        <source>参与矫正的测试峰: </source>
        <translation>Measured peaks used: </translation>
    </message>
    <message>
        <source>重启软件后，校准才生效。</source>
        <translation>The calibration takes effect after the software restarts.</translation>
    </message>
    <message>
        <source>透射率</source>
        <translation>Transmittance</translation>
    </message>
    <message>
        <source>反射率</source>
        <translation>Reflectance</translation>
    </message>
    <message>
        <source>吸光度</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>浓度值</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>处理后图谱</source>
        <translation>Processed spectra</translation>
    </message>
    <message>
        <source>添加失败</source>
        <translation>Adding failed</translation>
    </message>
    <message>
        <source>当前程序没有选中的光谱数据</source>
        <translation>No spectrum is selected</translation>
    </message>
    <message>
        <source>请先进行采集。</source>
        <translation>Please acquire a spectrum first.</translation>
    </message>
    <message>
        <source>三维谱图</source>
        <translation>3D spectra</translation>
    </message>
    <message>
        <source>POD 半定量分析</source>
        <translation>POD semi-quantitative analysis</translation>
    </message>
    <message>
        <source>如果您的光谱仪不支持温漂设置，会造成软件卡顿，确认继续？</source>
        <translation>If your spectrometer does not support drift compensation, the software may stall. Continue?</translation>
    </message>
    <message>
        <source>请确认设备支持高级设置,否则会造成卡顿,是否继续操作?</source>
        <translation>Make sure the device supports advanced settings, otherwise the software may stall. Continue?</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>TCP 我控制其他设备</source>
        <translation>TCP: I control another device</translation>
    </message>
    <message>
        <source>TCP 其他设备控制我</source>
        <translation>TCP: another device controls me</translation>
    </message>
    <message>
        <source>LIMS上传</source>
        <translation>LIMS upload</translation>
    </message>
    <message>
        <source>保存成功!</source>
        <translation>Saved successfully!</translation>
    </message>
    <message>
        <source>打开摄像头大窗</source>
        <translation>Open the big camera window</translation>
    </message>
    <message>
        <source>打开十字准星</source>
        <translation>Show the crosshair</translation>
    </message>
    <message>
        <source>标尺设置</source>
        <translation>Ruler settings</translation>
    </message>
    <message>
        <source>保存摄像头图像</source>
        <translation>Save the camera image</translation>
    </message>
    <message>
        <source>多台设备采集</source>
        <translation>Multi-device acquisition</translation>
    </message>
    <message>
        <source>请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效</source>
        <translation>Unplug the spectrometer&apos;s power, restart the spectrometer and restart the software for this to take effect</translation>
    </message>
    <message>
        <source>正在周期性采集，请先停止采集后再进行操作</source>
        <translation>Periodic acquisition is running; stop it before doing this</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation>version</translation>
    </message>
    <message>
        <source>本次使用时间:   </source>
        <translation>Used this session:   </translation>
    </message>
    <message>
        <source>   分钟


</source>
        <translation>   minutes


</translation>
    </message>
    <message>
        <source>激光器总共使用时间:   </source>
        <translation>Total laser use:   </translation>
    </message>
    <message>
        <source>   小时


</source>
        <translation>   hours


</translation>
    </message>
    <message>
        <source>激光器剩余使用时间:   </source>
        <translation>Remaining laser life:   </translation>
    </message>
    <message>
        <source>   小时</source>
        <translation>   hours</translation>
    </message>
    <message>
        <source>激光器使用时间</source>
        <translation>Laser use time</translation>
    </message>
    <message>
        <source>获取温度失败！</source>
        <translation>Failed to read the temperature!</translation>
    </message>
    <message>
        <source>当前环境温度: </source>
        <translation>Current ambient temperature: </translation>
    </message>
    <message>
        <source>延时设置</source>
        <translation>Delay setting</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>本功能仅适用于 IT6322A 可编程电源设备！！！</source>
        <translation>This function only works with the IT6322A programmable power supply!!!</translation>
    </message>
    <message>
        <source>IT6322控制</source>
        <translation>IT6322 control</translation>
    </message>
    <message>
        <source>摄像头已经打开，请在二轴电机，或者三轴电机页面中查看</source>
        <translation>The camera is already open; see it on the two-axis or three-axis stage page</translation>
    </message>
    <message>
        <source>请把Z轴调节到物镜和被测物最近的距离，然后点击确定按钮，把当前位置保存为最近位置，或者取消本次操作</source>
        <translation>Move the Z axis to the nearest distance between objective and sample, then press OK to save the current position as the nearest, or cancel</translation>
    </message>
    <message>
        <source>平台未连接，未保存Z轴位置</source>
        <translation>Stage not connected; the Z position was not saved</translation>
    </message>
    <message>
        <source>已经把当前Z轴位置保存为最近的距离。</source>
        <translation>The current Z position was saved as the nearest distance.</translation>
    </message>
    <message>
        <source>积分时间单位自动调节(%1)</source>
        <translation>Automatic integration time unit (%1)</translation>
    </message>
    <message>
        <source>您现在X轴不是拉曼模式，请切换X轴为拉曼坐标</source>
        <translation>The X axis is not Raman shift; switch the X axis to Raman shift</translation>
    </message>
    <message>
        <source>您现在X轴不是波长，请切换X轴为波长</source>
        <translation>The X axis is not wavelength; switch the X axis to wavelength</translation>
    </message>
    <message>
        <source>训练</source>
        <translation>Training</translation>
    </message>
    <message>
        <source>颜色测量参数</source>
        <translation>Colour measurement parameters</translation>
    </message>
    <message>
        <source>积分时间单位自动调节</source>
        <translation>Automatic integration time unit</translation>
    </message>
    <message>
        <source>532激光器功率调节</source>
        <translation>532 laser power adjustment</translation>
    </message>
    <message>
        <source>杂散光矫正</source>
        <translation>Stray light correction</translation>
    </message>
    <message>
        <source>IT6322电源控制</source>
        <translation>IT6322 power supply control</translation>
    </message>
    <message>
        <source>恒温台控制</source>
        <translation>Temperature stage control</translation>
    </message>
    <message>
        <source>触发板</source>
        <translation>Trigger board</translation>
    </message>
    <message>
        <source>相对照度图</source>
        <translation>Relative irradiance map</translation>
    </message>
    <message>
        <source>照度均匀图</source>
        <translation>Irradiance uniformity map</translation>
    </message>
    <message>
        <source>电机通信端口设置</source>
        <translation>Motor port settings</translation>
    </message>
    <message>
        <source>Z轴最大位置设置</source>
        <translation>Z axis nearest position</translation>
    </message>
    <message>
        <source>打开摄像头</source>
        <translation>Open camera</translation>
    </message>
    <message>
        <source>摄像头设置</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>保存摄像头全景拼接的图像</source>
        <translation>Save camera panorama</translation>
    </message>
    <message>
        <source>打开透射LED灯</source>
        <translation>Switch on transmission LED</translation>
    </message>
    <message>
        <source>导入基准光谱</source>
        <translation>Import reference spectrum</translation>
    </message>
    <message>
        <source>检索数据库</source>
        <translation>Search library</translation>
    </message>
    <message>
        <source>导出数据库</source>
        <translation>Export library</translation>
    </message>
    <message>
        <source>导入数据库</source>
        <translation>Import library</translation>
    </message>
    <message>
        <source>PLS 建立定量模型</source>
        <translation>PLS build quantitative model</translation>
    </message>
    <message>
        <source>PLS 定量分析</source>
        <translation>PLS quantitative analysis</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Language settings</translation>
    </message>
    <message>
        <source>[三轴平台] 保存平台当前位置</source>
        <translation>[3-axis stage] Save current stage position</translation>
    </message>
    <message>
        <source>[三轴平台] 回到平台保存位置</source>
        <translation>[3-axis stage] Return to saved stage position</translation>
    </message>
    <message>
        <source>[三轴平台] Z轴自动聚焦</source>
        <translation>[3-axis stage] Z-axis autofocus</translation>
    </message>
    <message>
        <source>[三轴平台] 复位至平台中心点</source>
        <translation>[3-axis stage] Reset to stage centre</translation>
    </message>
    <message>
        <source>[一轴平台] 保存平台当前位置</source>
        <translation>[1-axis stage] Save current stage position</translation>
    </message>
    <message>
        <source>[一轴平台] 回到平台保存位置</source>
        <translation>[1-axis stage] Return to saved stage position</translation>
    </message>
    <message>
        <source>[二轴平台] 保存平台当前位置</source>
        <translation>[2-axis stage] Save current stage position</translation>
    </message>
    <message>
        <source>[二轴平台] 回到平台保存位置</source>
        <translation>[2-axis stage] Return to saved stage position</translation>
    </message>
    <message>
        <source>峰位定量分析</source>
        <translation>Peak-position quantification</translation>
    </message>
    <message>
        <source>面积定量分析</source>
        <translation>Peak-area quantification</translation>
    </message>
    <message>
        <source>视图范围</source>
        <translation>View range</translation>
    </message>
    <message>
        <source>采集已取消</source>
        <translation>Acquisition cancelled</translation>
    </message>
    <message>
        <source>剩余%1s</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>没有可保存的谱图。</source>
        <translation>there is no plot to save.</translation>
    </message>
    <message>
        <source>勾选的谱图已不存在。</source>
        <translation>the checked spectrum no longer exists.</translation>
    </message>
    <message>
        <source>采集已停止</source>
        <translation>Acquisition stopped</translation>
    </message>
    <message>
        <source>没有发现校准数据</source>
        <translation>No calibration data found</translation>
    </message>
    <message>
        <source>中心激光为0</source>
        <translation>The laser centre wavelength is 0</translation>
    </message>
    <message>
        <source>未知的校准物质</source>
        <translation>Unknown calibration substance</translation>
    </message>
    <message>
        <source>计数</source>
        <translation>counts</translation>
    </message>
    <message>
        <source>%1：完成，导入的谱图：%2</source>
        <translation>%1: done, spectra imported: %2</translation>
    </message>
    <message>
        <source>%1：导入的谱图：%2，无法导入的文件：%3</source>
        <translation>%1: spectra imported: %2, files not imported: %3</translation>
    </message>
    <message>
        <source>%1：已取消</source>
        <translation>%1: cancelled</translation>
    </message>
    <message>
        <source>%1：未完成，无法导入的文件：%2</source>
        <translation>%1: not done, files not imported: %2</translation>
    </message>
    <message>
        <source>%1：未完成，未导入谱图</source>
        <translation>%1: not done, no spectrum imported</translation>
    </message>
    <message>
        <source>面阵光谱</source>
        <translation>Area sensor spectra</translation>
    </message>
    <message>
        <source>一机多光谱模式不可用：光谱仪每次读取只给出一条光谱，无法分成多条。</source>
        <translation>Several spectra per device is not available: the spectrometer gives one spectrum per read, which cannot be split into several.</translation>
    </message>
    <message>
        <source>一机多光谱模式不可用：所选光谱仪每次读取只给出一条光谱，无法分成多条。请在“光谱仪设置”中取消“一机多光谱模式”。</source>
        <translation>Several spectra per device is not available: the selected spectrometer gives one spectrum per read, which cannot be split into several. Untick &quot;Several spectra per device&quot; in &quot;Spectrometer settings&quot;.</translation>
    </message>
    <message>
        <source>分析服务已重新启动（%1）</source>
        <translation>The analysis service was restarted (%1)</translation>
    </message>
</context>
<context>
    <name>ManualInputItem</name>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>MicroscopeWidget</name>
    <message>
        <source>扫描正在进行</source>
        <translation>A scan is running</translation>
    </message>
    <message>
        <source>移动平台未就绪</source>
        <translation>The stage is not ready</translation>
    </message>
    <message>
        <source>平台移动失败，扫描已停止：%1</source>
        <translation>The stage did not move; the scan was stopped: %1</translation>
    </message>
    <message>
        <source>为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置

请先手动调节至显微镜最小镜片和镜头之间的距离，然后点击菜单显微镜中保存Z轴最大位置</source>
        <translation>To keep the microscope from crushing the lens, a maximum Z position is enforced.

First adjust the stage by hand to the distance between the smallest lens and the objective, then save the maximum Z position in the microscope menu.</translation>
    </message>
    <message>
        <source>为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置

现在已经超过最大距离，禁止移动</source>
        <translation>To keep the microscope from crushing the lens, a maximum Z position is enforced.

The maximum would be exceeded; the move is not allowed.</translation>
    </message>
    <message>
        <source>点数应在(1-1000)之间</source>
        <translation>Point counts must be between 1 and 1000</translation>
    </message>
    <message>
        <source>点间距(Y轴)应在(0.001-20)之间</source>
        <translation>Point spacing (Y axis) must be between 0.001 and 20</translation>
    </message>
    <message>
        <source>点间距(X轴)应在(0.001-20)之间</source>
        <translation>Point spacing (X axis) must be between 0.001 and 20</translation>
    </message>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>采集</source>
        <translation>Acquisition</translation>
    </message>
    <message>
        <source>移动平台初始化</source>
        <translation>Initialising stage</translation>
    </message>
    <message>
        <source>扫描区域(毫米) X:</source>
        <translation>Scan area (mm) X:</translation>
    </message>
    <message>
        <source>*  Y:</source>
        <translation>*  Y:</translation>
    </message>
    <message>
        <source>扫描点数(个数) X:</source>
        <translation>Scan points (count) X:</translation>
    </message>
    <message>
        <source>采集进度:</source>
        <translation>Progress:</translation>
    </message>
    <message>
        <source>移动平台</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>X左</source>
        <translation>X left</translation>
    </message>
    <message>
        <source>X右</source>
        <translation>X right</translation>
    </message>
    <message>
        <source>Y前</source>
        <translation>Y front</translation>
    </message>
    <message>
        <source>Y后</source>
        <translation>Y back</translation>
    </message>
    <message>
        <source>Z上</source>
        <translation>Z up</translation>
    </message>
    <message>
        <source>Z下</source>
        <translation>Z down</translation>
    </message>
    <message>
        <source>连续移动</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>固定距离</source>
        <translation>Fixed distance</translation>
    </message>
    <message>
        <source>微米</source>
        <translation>µm</translation>
    </message>
    <message>
        <source>开始显微平台扫描</source>
        <translation>Start stage scan</translation>
    </message>
    <message>
        <source>显微平台[未连接]</source>
        <translation>Stage [not connected]</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>连接平台控制器失败！</source>
        <translation>Could not connect to the stage controller!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>焦点位置保存成功。（在更改物品之后，请重新保存焦点位置。）</source>
        <translation>Focus position saved. (Save it again after changing the sample.)</translation>
    </message>
    <message>
        <source>只有显微镜平台Z轴支持！</source>
        <translation>Only the microscope stage&apos;s Z axis supports this!</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>对焦完成</source>
        <translation>Focusing done</translation>
    </message>
    <message>
        <source>对焦失败</source>
        <translation>Focusing failed</translation>
    </message>
    <message>
        <source>创建文件夹失败</source>
        <translation>Could not create the folder</translation>
    </message>
    <message>
        <source>远程高光谱采集不可用</source>
        <translation>Remote hyperspectral acquisition is not available</translation>
    </message>
    <message>
        <source>停止扫描</source>
        <translation>Stop scan</translation>
    </message>
    <message>
        <source>显微图谱</source>
        <translation>Micrograph scan</translation>
    </message>
    <message>
        <source>正在停止扫描</source>
        <translation>Stopping scan</translation>
    </message>
    <message>
        <source>高光谱采集成功</source>
        <translation>Hyperspectral acquisition succeeded</translation>
    </message>
    <message>
        <source>开始显微扫描</source>
        <translation>Start scan</translation>
    </message>
    <message>
        <source>平台移动失败，扫描已停止</source>
        <translation>The stage did not move; the scan was stopped</translation>
    </message>
    <message>
        <source>未选择移动平台类型</source>
        <translation>No stage kind is chosen</translation>
    </message>
    <message>
        <source>移动平台未连接(电机通信端口：%1)，请检查端口设置</source>
        <translation>The stage is not connected (motor port: %1): check the port setting</translation>
    </message>
    <message>
        <source>移动平台没有该轴</source>
        <translation>The stage has no such axis</translation>
    </message>
    <message>
        <source>目标位置超出移动平台行程</source>
        <translation>The target lies beyond the stage&apos;s travel</translation>
    </message>
    <message>
        <source>移动平台没有移动：电机无应答(错误码%1)</source>
        <translation>The stage did not move: the motor does not answer (error code %1)</translation>
    </message>
    <message>
        <source>移动命令未能发送到远程移动平台</source>
        <translation>The move could not be sent to the remote stage</translation>
    </message>
</context>
<context>
    <name>ModifyBaseDialog</name>
    <message>
        <source>修改谱库数据</source>
        <translation>Edit Library Spectrum</translation>
    </message>
    <message>
        <source>商品名称</source>
        <translation>Product name</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>化学名称</source>
        <translation>Chemical name</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>Integration time</translation>
    </message>
    <message>
        <source>CAS号</source>
        <translation>CAS No.</translation>
    </message>
    <message>
        <source>激光能量</source>
        <translation>Laser power</translation>
    </message>
    <message>
        <source>InChI Key</source>
        <translation>InChI Key</translation>
    </message>
    <message>
        <source>分子结构</source>
        <translation>Formula</translation>
    </message>
    <message>
        <source>提供商</source>
        <translation>Provider</translation>
    </message>
    <message>
        <source>分子量</source>
        <translation>Molecular weight</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>谱峰检测</source>
        <translation>Detect Peaks</translation>
    </message>
    <message>
        <source>删除谱峰</source>
        <translation>Delete Peaks</translation>
    </message>
    <message>
        <source>信噪比：</source>
        <translation>SNR:</translation>
    </message>
    <message>
        <source>峰位置</source>
        <translation>Peak position</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Peak intensity</translation>
    </message>
    <message>
        <source>权重</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>原始数据</source>
        <translation>Raw data </translation>
    </message>
    <message>
        <source>未选择谱峰数据</source>
        <translation>No peak selected</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>是否确认删除当前数据，重新检测即可恢复</source>
        <translation>Delete the selected peaks? Detecting the peaks again restores them.</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation>Modifying failed</translation>
    </message>
</context>
<context>
    <name>MotorComWidget</name>
    <message>
        <source>电机端口设置</source>
        <translation>Motor port settings</translation>
    </message>
    <message>
        <source>第一代</source>
        <translation>First generation</translation>
    </message>
    <message>
        <source>第二代</source>
        <translation>Second generation</translation>
    </message>
    <message>
        <source>电机丝杆长度(mm)</source>
        <translation>Motor lead screw length (mm)</translation>
    </message>
    <message>
        <source>电机等级:</source>
        <translation>Motor generation:</translation>
    </message>
    <message>
        <source>电机通信端口号:</source>
        <translation>Motor port:</translation>
    </message>
    <message>
        <source>应  用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>关  闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>电机丝杆长度必须大于0</source>
        <translation>The motor lead screw length must be greater than 0</translation>
    </message>
</context>
<context>
    <name>MotorNewProjectWidget</name>
    <message>
        <source>设置测试参数</source>
        <translation>Test parameters</translation>
    </message>
    <message>
        <source>样品名称：</source>
        <translation>Sample name:</translation>
    </message>
    <message>
        <source>积分时间：    </source>
        <translation>Integration time:    </translation>
    </message>
    <message>
        <source>平均次数：    </source>
        <translation>Average count:    </translation>
    </message>
    <message>
        <source>采集波长(nm)：</source>
        <translation>Wavelength (nm):</translation>
    </message>
    <message>
        <source>同时测多个波长值时用‘，’间隔</source>
        <translation>Separate several wavelengths with ‘，’</translation>
    </message>
    <message>
        <source>起始吸光度(Abs)：</source>
        <translation>Start absorbance (Abs):</translation>
    </message>
    <message>
        <source>终止吸光度(Abs)：</source>
        <translation>End absorbance (Abs):</translation>
    </message>
    <message>
        <source>采集点个数：  </source>
        <translation>Point count:  </translation>
    </message>
    <message>
        <source>氙灯闪烁次数</source>
        <translation>Xenon flash count</translation>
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
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>MultiChannelTECItem</name>
    <message>
        <source>多通道TEC</source>
        <translation>Multi-channel TEC</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>目标温度 (℃)</source>
        <translation>Target temperature (℃)</translation>
    </message>
    <message>
        <source>实时温度 (℃)</source>
        <translation>Current temperature (℃)</translation>
    </message>
    <message>
        <source>开关</source>
        <translation>On/off</translation>
    </message>
    <message>
        <source>保存TEC设置</source>
        <translation>Save TEC settings</translation>
    </message>
    <message>
        <source>风扇</source>
        <translation>Fan</translation>
    </message>
    <message>
        <source>工作时长(10s)</source>
        <translation>Run time (10 s)</translation>
    </message>
    <message>
        <source>清洗时长(10s)</source>
        <translation>Cleaning time (10 s)</translation>
    </message>
    <message>
        <source>读取风扇配置</source>
        <translation>Read fan settings</translation>
    </message>
    <message>
        <source>保存风扇配置</source>
        <translation>Save fan settings</translation>
    </message>
    <message>
        <source>该模块不存在！</source>
        <translation>This module does not exist!</translation>
    </message>
    <message>
        <source>通道 %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>固件版本:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>温度读取错误</source>
        <translation>Reading the temperature failed</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>此项不支持修改</source>
        <translation>This item cannot be changed</translation>
    </message>
    <message>
        <source>通道 %1 目标温度输入无效！请检查您的输入。</source>
        <translation>Channel %1: invalid target temperature! Please check your input.</translation>
    </message>
    <message>
        <source>通道 %1 开关获取失败!</source>
        <translation>Channel %1: reading the on/off state failed!</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Settings applied</translation>
    </message>
    <message>
        <source>正在检测风扇配置...</source>
        <translation>Detecting the fan settings...</translation>
    </message>
    <message>
        <source>风扇模块读取超时...</source>
        <translation>Reading the fan module timed out...</translation>
    </message>
    <message>
        <source>风扇配置读取失败</source>
        <translation>Reading the fan settings failed</translation>
    </message>
    <message>
        <source>未检测到风扇</source>
        <translation>No fan detected</translation>
    </message>
    <message>
        <source>设置完成</source>
        <translation>Settings done</translation>
    </message>
    <message>
        <source>输入无效！请检查您的输入。</source>
        <translation>Invalid input. Please check what you entered.</translation>
    </message>
</context>
<context>
    <name>MultiChannelTECSettingWidget</name>
    <message>
        <source>多通道TEC设置</source>
        <translation>Multi-channel TEC settings</translation>
    </message>
    <message>
        <source>光谱仪:</source>
        <translation>Spectrometer:</translation>
    </message>
    <message>
        <source>模块数量:</source>
        <translation>Modules:</translation>
    </message>
    <message>
        <source>请先选择光谱仪</source>
        <translation>Choose a spectrometer first</translation>
    </message>
    <message>
        <source>测量过程中,停止刷新温度</source>
        <translation>Temperature updates pause during measurement</translation>
    </message>
    <message>
        <source>模块%1</source>
        <translation>Module %1</translation>
    </message>
</context>
<context>
    <name>NetworkSpectrometerProbeDialog</name>
    <message>
        <source>请输入正确的IP格式。</source>
        <translation>Please enter a valid IP address.</translation>
    </message>
    <message>
        <source>请输入端口号。</source>
        <translation>Please enter a port number.</translation>
    </message>
    <message>
        <source>网络连接超时。</source>
        <translation>The network connection timed out.</translation>
    </message>
    <message>
        <source>设备已连接</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>设备打开超时</source>
        <translation>Opening the device timed out</translation>
    </message>
    <message>
        <source>设备打开失败</source>
        <translation>Opening the device failed</translation>
    </message>
    <message>
        <source>添加网络光谱仪</source>
        <translation>Add network spectrometer</translation>
    </message>
    <message>
        <source>手动添加</source>
        <translation>Add manually</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>自动搜索</source>
        <translation>Automatic search</translation>
    </message>
    <message>
        <source>型号:%1
序列号:%2
IP:%3</source>
        <translation>Model: %1
Serial number: %2
IP: %3</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>NewRadiaFileWidget</name>
    <message>
        <source>文件路径:</source>
        <translation>File path:</translation>
    </message>
    <message>
        <source>导入标定文件</source>
        <translation>Import calibration file</translation>
    </message>
    <message>
        <source>标准光源(一)[氘灯]</source>
        <translation>Standard lamp (1) [deuterium]</translation>
    </message>
    <message>
        <source>氘灯明光谱</source>
        <translation>Deuterium bright spectrum</translation>
    </message>
    <message>
        <source>暗光谱</source>
        <translation>Dark spectrum</translation>
    </message>
    <message>
        <source>标准光源(二)[钨灯]</source>
        <translation>Standard lamp (2) [tungsten]</translation>
    </message>
    <message>
        <source>明光谱延时</source>
        <translation>Bright spectrum delay</translation>
    </message>
    <message>
        <source>未采集</source>
        <translation>Not acquired</translation>
    </message>
    <message>
        <source>钨灯明光谱</source>
        <translation>Tungsten bright spectrum</translation>
    </message>
    <message>
        <source>采光面积</source>
        <translation>Collection area</translation>
    </message>
    <message>
        <source>采光面积:</source>
        <translation>Collection area:</translation>
    </message>
    <message>
        <source>校准并生成文件</source>
        <translation>Calibrate and write file</translation>
    </message>
    <message>
        <source>当前校准文件未导入</source>
        <translation>No calibration file imported</translation>
    </message>
    <message>
        <source>删除当前校准文件</source>
        <translation>Delete current calibration file</translation>
    </message>
    <message>
        <source>导入校准文件</source>
        <translation>Import calibration file</translation>
    </message>
    <message>
        <source>延时中</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>光谱采集超时</source>
        <translation>Spectrum acquisition timed out</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>拉曼模式请先将激光器调整为关闭模式</source>
        <translation>In Raman mode, set the laser to off first</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>生成失败,拼接点修改后,请重新测量。</source>
        <translation>Generation failed; the splice points changed, please measure again.</translation>
    </message>
    <message>
        <source>请勾选要校准的光源</source>
        <translation>Check the light sources to calibrate</translation>
    </message>
    <message>
        <source>请先采集氘灯光源</source>
        <translation>Acquire the deuterium lamp first</translation>
    </message>
    <message>
        <source>请先采集钨灯光源</source>
        <translation>Acquire the tungsten lamp first</translation>
    </message>
    <message>
        <source>标定文件不存在或路径错误</source>
        <translation>The calibration file does not exist or the path is wrong</translation>
    </message>
    <message>
        <source>辐射标准文件生成失败！</source>
        <translation>The irradiance reference file could not be generated!</translation>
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
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>名称不合法</source>
        <translation>Invalid name</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>辐射标准文件已生成！</source>
        <translation>The irradiance reference file has been generated!</translation>
    </message>
    <message>
        <source>删除校准文件失败</source>
        <translation>Deleting the calibration file failed</translation>
    </message>
    <message>
        <source>导入失败 原因：未生成校准文件</source>
        <translation>Import failed: no calibration file was generated</translation>
    </message>
    <message>
        <source>校准文件导入成功:</source>
        <translation>Calibration file imported:</translation>
    </message>
    <message>
        <source>采集完成</source>
        <translation>Acquired</translation>
    </message>
    <message>
        <source>辐射测量</source>
        <translation>Irradiance measurement</translation>
    </message>
</context>
<context>
    <name>NewRadioCalibration</name>
    <message>
        <source>校准模块</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>下载定标文件格式</source>
        <translation>Download calibration file template</translation>
    </message>
    <message>
        <source>文件路径:</source>
        <translation>File path:</translation>
    </message>
    <message>
        <source>导入定标文件</source>
        <translation>Import calibration file</translation>
    </message>
    <message>
        <source>标准灯源一：采集模块</source>
        <translation>Standard lamp 1: acquisition</translation>
    </message>
    <message>
        <source>灯源一明光谱</source>
        <translation>Lamp 1 bright spectrum</translation>
    </message>
    <message>
        <source>灯源一暗光谱</source>
        <translation>Lamp 1 dark spectrum</translation>
    </message>
    <message>
        <source>标准灯源二：采集模块</source>
        <translation>Standard lamp 2: acquisition</translation>
    </message>
    <message>
        <source>灯源二明光谱</source>
        <translation>Lamp 2 bright spectrum</translation>
    </message>
    <message>
        <source>灯源二暗光谱</source>
        <translation>Lamp 2 dark spectrum</translation>
    </message>
    <message>
        <source>生成校准文件</source>
        <translation>Generate calibration file</translation>
    </message>
    <message>
        <source>导入模块</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>文件导入状态</source>
        <translation>Import status</translation>
    </message>
    <message>
        <source>未导入</source>
        <translation>Not imported</translation>
    </message>
    <message>
        <source>校准文件</source>
        <translation>Calibration file</translation>
    </message>
    <message>
        <source>删除校准文件</source>
        <translation>Delete calibration files</translation>
    </message>
    <message>
        <source>导入校准文件</source>
        <translation>Import calibration file</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>标定文件格式不对，请查看标定文件内部数据格式</source>
        <translation>Wrong calibration file format; please check the data inside the calibration file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>文件格式下载成功</source>
        <translation>Template saved</translation>
    </message>
    <message>
        <source>文件格式下载失败路径错误，请重试</source>
        <translation>Saving the template failed: wrong path; please try again</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>光谱采集失败：</source>
        <translation>Spectrum acquisition failed:</translation>
    </message>
    <message>
        <source>测量完成</source>
        <translation>Measurement finished</translation>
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
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>名称不合法</source>
        <translation>Invalid name</translation>
    </message>
    <message>
        <source>当前校准文件已经存在，是否确定在当前文件保存，可能覆盖已经校准的文件</source>
        <translation>A calibration file already exists. Save to it anyway? The existing calibration may be overwritten</translation>
    </message>
    <message>
        <source>确定覆盖</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>修改保存文件</source>
        <translation>Choose another file</translation>
    </message>
    <message>
        <source>取消保存</source>
        <translation>Saving cancelled</translation>
    </message>
    <message>
        <source>校准文件写入失败：</source>
        <translation>Writing the calibration file failed:</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>校准完成</source>
        <translation>Calibration finished</translation>
    </message>
    <message>
        <source>请先选择标准灯源</source>
        <translation>Choose a standard lamp first</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>是否删除当前文件下的所有校准文件（不可逆）</source>
        <translation>Delete all calibration files in this folder? (This cannot be undone)</translation>
    </message>
    <message>
        <source>删除校准文件失败</source>
        <translation>Deleting the calibration file failed</translation>
    </message>
    <message>
        <source>文件导入失败</source>
        <translation>File import failed</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>辐射测量</source>
        <translation>Irradiance measurement</translation>
    </message>
</context>
<context>
    <name>NonlinearCalibrationDataManager</name>
    <message>
        <source>分割波长nm:</source>
        <translation>Split wavelength nm:</translation>
    </message>
    <message>
        <source>起始积分时间ms:</source>
        <translation>Start integration time ms:</translation>
    </message>
    <message>
        <source>结束积分时间ms:</source>
        <translation>End integration time ms:</translation>
    </message>
    <message>
        <source>时间增量ms:</source>
        <translation>Time step ms:</translation>
    </message>
    <message>
        <source>平均次数:</source>
        <translation>Averages:</translation>
    </message>
    <message>
        <source>采集氘灯光谱数据</source>
        <translation>Collect deuterium lamp spectra</translation>
    </message>
    <message>
        <source>采集钨灯灯光谱数据</source>
        <translation>Collect tungsten lamp spectra</translation>
    </message>
    <message>
        <source>生成校准数据</source>
        <translation>Generate calibration</translation>
    </message>
    <message>
        <source>保存数据</source>
        <translation>Save data</translation>
    </message>
    <message>
        <source>验证</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>清理数据</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>波长</source>
        <translation>Wavelength</translation>
    </message>
    <message>
        <source>原始线性度</source>
        <translation>Linearity before</translation>
    </message>
    <message>
        <source>校准后线性度</source>
        <translation>Linearity after</translation>
    </message>
    <message>
        <source>输入波长:</source>
        <translation>Wavelength:</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>未输入数据或 数据输入错误</source>
        <translation>No data entered or the data are wrong</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>氘灯数据采集成功</source>
        <translation>Deuterium lamp data collected</translation>
    </message>
    <message>
        <source>钨灯数据采集成功</source>
        <translation>Tungsten lamp data collected</translation>
    </message>
    <message>
        <source>错误！</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>请重新采集光谱</source>
        <translation>Please collect the spectra again</translation>
    </message>
    <message>
        <source>没有校准数据</source>
        <translation>No calibration data</translation>
    </message>
    <message>
        <source>请先采集光谱数据</source>
        <translation>Please collect spectra first</translation>
    </message>
    <message>
        <source>校准后</source>
        <translation>Calibrated</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请输入波长！！</source>
        <translation>Please enter a wavelength!!</translation>
    </message>
    <message>
        <source>缺少校准数据请重新校准</source>
        <translation>Calibration data missing, please calibrate again</translation>
    </message>
    <message>
        <source>校准数据与当前光谱仪不匹配</source>
        <translation>The calibration data do not match the current spectrometer</translation>
    </message>
    <message>
        <source>校准文件生成失败！</source>
        <translation>The calibration file could not be written!</translation>
    </message>
    <message>
        <source>校准文件已生成！</source>
        <translation>Calibration file generated!</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>写入失败！</source>
        <translation>Writing failed!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>写入成功！</source>
        <translation>Written successfully!</translation>
    </message>
    <message>
        <source>%1 个像素已校正；%2 个像素的拟合未通过验证、%3 个像素无唯一拟合，保持未校正</source>
        <translation>%1 pixels corrected; %2 pixels whose fit failed its verification and %3 pixels without a unique fit stay uncorrected</translation>
    </message>
    <message>
        <source>波长(nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>Intensity</translation>
    </message>
</context>
<context>
    <name>OperatePanel</name>
    <message>
        <source>透射反射[标准文件]</source>
        <translation>Transmission/reflection [reference file]</translation>
    </message>
    <message>
        <source>导入透射标准文件</source>
        <translation>Import transmission reference file</translation>
    </message>
    <message>
        <source>导入反射标准文件</source>
        <translation>Import reflection reference file</translation>
    </message>
    <message>
        <source>导入指定游标辐射标准文件</source>
        <translation>Import irradiance reference file for the cursor</translation>
    </message>
    <message>
        <source>辐射测量</source>
        <translation>Irradiance measurement</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>Display mode</translation>
    </message>
    <message>
        <source>透射率</source>
        <translation>Transmittance</translation>
    </message>
    <message>
        <source>吸光度</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>标定文件间隔:</source>
        <translation>Calibration file step:</translation>
    </message>
    <message>
        <source>计算辐射测量</source>
        <translation>Calculated irradiance</translation>
    </message>
    <message>
        <source>预览计算辐射曲线</source>
        <translation>Preview calculated irradiance curve</translation>
    </message>
    <message>
        <source>生成校准文件</source>
        <translation>Generate calibration file</translation>
    </message>
    <message>
        <source>导入计算校准文件</source>
        <translation>Import calculated calibration file</translation>
    </message>
    <message>
        <source>光源功率(μW)</source>
        <translation>Source power (μW)</translation>
    </message>
    <message>
        <source>光源温度(K)</source>
        <translation>Source temperature (K)</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>停止采集后，再点击保存按钮</source>
        <translation>Stop the acquisition, then press Save</translation>
    </message>
    <message>
        <source>请先采集图谱后才能保存背景</source>
        <translation>Acquire a spectrum before saving the background</translation>
    </message>
    <message>
        <source>无法读取文件：</source>
        <translation>Cannot read the file:</translation>
    </message>
    <message>
        <source>校准文件导入成功</source>
        <translation>Calibration file imported</translation>
    </message>
    <message>
        <source>导入失败 原因：未生成校准文件</source>
        <translation>Import failed: no calibration file was generated</translation>
    </message>
    <message>
        <source>计算辐射校准文件导入成功</source>
        <translation>Calculated irradiance calibration file imported</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>明光谱尚未保存!</source>
        <translation>The bright spectrum has not been saved!</translation>
    </message>
    <message>
        <source>暗光谱尚未保存!</source>
        <translation>The dark spectrum has not been saved!</translation>
    </message>
    <message>
        <source>波长获取错误!</source>
        <translation>Reading the wavelengths failed!</translation>
    </message>
    <message>
        <source>明光谱或暗光谱有误,请重新保存明光谱或暗光谱。</source>
        <translation>The bright or dark spectrum is wrong; please save the bright or dark spectrum again.</translation>
    </message>
    <message>
        <source>标准文件生成失败！</source>
        <translation>The reference file could not be generated!</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>标准文件已生成！</source>
        <translation>The reference file has been generated!</translation>
    </message>
    <message>
        <source>计算辐射曲线</source>
        <translation>Calculated irradiance curve</translation>
    </message>
</context>
<context>
    <name>PCAWidget</name>
    <message>
        <source>主成分分析(PCA)</source>
        <translation>Principal component analysis (PCA)</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>得分矩阵</source>
        <translation>Scores</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>载荷矩阵</source>
        <translation>Loadings</translation>
    </message>
    <message>
        <source>谱图中有无效数值，无法计算主成分</source>
        <translation>A spectrum holds a value that is not a number; no principal components can be computed</translation>
    </message>
    <message>
        <source>所选主成分不存在</source>
        <translation>The chosen principal component does not exist</translation>
    </message>
</context>
<context>
    <name>PanoramaCamera</name>
    <message>
        <source>平台移动失败，全景图未保存：%1</source>
        <translation>The stage did not move; the panorama was not saved: %1</translation>
    </message>
    <message>
        <source>全景图保存</source>
        <translation>Save panorama</translation>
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
        <source>拍摄全景大小(mm) X:</source>
        <translation>Panorama size (mm) X:</translation>
    </message>
    <message>
        <source>拍摄全景大小(mm) Y:</source>
        <translation>Panorama size (mm) Y:</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请先在标尺中设置当前画幅长宽！</source>
        <translation>Please set the length and width of the current field of view in the ruler first!</translation>
    </message>
    <message>
        <source>全景图正在保存中！</source>
        <translation>The panorama is being saved!</translation>
    </message>
    <message>
        <source>摄像头未打开！</source>
        <translation>The camera is not open!</translation>
    </message>
    <message>
        <source>全景图大小无效！</source>
        <translation>Invalid panorama size!</translation>
    </message>
    <message>
        <source>文件打开失败！</source>
        <translation>Opening the file failed!</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>全景图保存成功</source>
        <translation>Panorama saved</translation>
    </message>
    <message>
        <source>平台移动失败，全景图未保存</source>
        <translation>The stage move failed; the panorama was not saved</translation>
    </message>
</context>
<context>
    <name>PeakDetWidget</name>
    <message>
        <source>谱峰检测</source>
        <translation>Peak detection</translation>
    </message>
    <message>
        <source>信噪比：</source>
        <translation>Signal-to-noise ratio:</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>开始检测</source>
        <translation>Start detection</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>点数</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>拉曼位移</source>
        <translation>Raman shift</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>当前选择的光谱没有数据</source>
        <translation>The selected spectrum holds no data</translation>
    </message>
    <message>
        <source>谱峰识别算法已经完成，耗时： </source>
        <translation>Peak detection finished; time taken: </translation>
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
</context>
<context>
    <name>PeakDialog</name>
    <message>
        <source>PLS定量分析</source>
        <translation>PLS quantitative analysis</translation>
    </message>
    <message>
        <source>峰位定量分析</source>
        <translation>Quantification by peak position</translation>
    </message>
    <message>
        <source>面积定量分析</source>
        <translation>Quantification by peak area</translation>
    </message>
    <message>
        <source>加载已知浓度配置文件</source>
        <translation>Load the file of known concentrations</translation>
    </message>
    <message>
        <source>加载配置文件</source>
        <translation>Load file</translation>
    </message>
    <message>
        <source>定量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>分析定量数据</source>
        <translation>Analyse quantitative data</translation>
    </message>
    <message>
        <source>清空数据</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？</source>
        <translation>The X axis is in wavelength mode; make sure the imported files hold [Wavelength] values. Continue importing?</translation>
    </message>
    <message>
        <source>当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？</source>
        <translation>The X axis is in pixel mode; make sure the imported files hold [Raman shift] values. Continue importing?</translation>
    </message>
</context>
<context>
    <name>PeakTableWidget</name>
    <message>
        <source>动态标峰</source>
        <translation>Live peak marking</translation>
    </message>
    <message>
        <source>峰值强度:</source>
        <translation>Peak intensity:</translation>
    </message>
    <message>
        <source>峰值波长:</source>
        <translation>Peak wavelength:</translation>
    </message>
    <message>
        <source>中心波长:</source>
        <translation>Centre wavelength:</translation>
    </message>
    <message>
        <source>半峰宽:</source>
        <translation>FWHM:</translation>
    </message>
    <message>
        <source>10%峰宽;</source>
        <translation>Width at 10%;</translation>
    </message>
    <message>
        <source>fs:</source>
        <translation>fs:</translation>
    </message>
    <message>
        <source>标峰</source>
        <translation>Mark peaks</translation>
    </message>
    <message>
        <source>信噪比</source>
        <translation>Signal-to-noise ratio</translation>
    </message>
    <message>
        <source>最小峰Y值</source>
        <translation>Minimum peak Y</translation>
    </message>
    <message>
        <source>信噪比:    </source>
        <translation>Signal-to-noise ratio:    </translation>
    </message>
    <message>
        <source>最小峰值:    </source>
        <translation>Minimum peak:    </translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>重算</source>
        <translation>Recalculate</translation>
    </message>
    <message>
        <source>拉曼位移(cm-1)</source>
        <translation>Raman shift (cm-1)</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>半峰宽(cm-1)</source>
        <translation>FWHM (cm-1)</translation>
    </message>
    <message>
        <source>峰面积(cm-1)</source>
        <translation>Area (cm-1)</translation>
    </message>
    <message>
        <source>中心波长(cm-1)</source>
        <translation>Centre (cm-1)</translation>
    </message>
    <message>
        <source>质心波长(cm-1)</source>
        <translation>Centroid (cm-1)</translation>
    </message>
    <message>
        <source>波数(cm-1)</source>
        <translation>Wavenumber (cm-1)</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>半峰宽(像素)</source>
        <translation>FWHM (px)</translation>
    </message>
    <message>
        <source>半峰宽</source>
        <translation>FWHM</translation>
    </message>
    <message>
        <source>峰面积</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>中心波长(nm)</source>
        <translation>Centre (nm)</translation>
    </message>
    <message>
        <source>质心波长(nm)</source>
        <translation>Centroid (nm)</translation>
    </message>
    <message>
        <source>波长(nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>半峰宽(nm)</source>
        <translation>FWHM (nm)</translation>
    </message>
    <message>
        <source>峰面积(nm)</source>
        <translation>Area (nm)</translation>
    </message>
    <message>
        <source>最大半峰宽(cm-1):</source>
        <translation>Maximum FWHM (cm-1):</translation>
    </message>
    <message>
        <source>最大半峰宽(nm):</source>
        <translation>Maximum FWHM (nm):</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>当前选择的光谱没有数据</source>
        <translation>The selected spectrum holds no data</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>文件名为空</source>
        <translation>The file name is empty</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>无法写入文件：</source>
        <translation>Cannot write the file:</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>图谱导出成功</source>
        <translation>Spectrum exported</translation>
    </message>
    <message>
        <source>当前未选择任何峰位</source>
        <translation>No peak is selected</translation>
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
    <message>
        <source>波长</source>
        <translation>wavelength</translation>
    </message>
    <message>
        <source>波数</source>
        <translation>Wavenumber</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>Pixel</translation>
    </message>
</context>
<context>
    <name>PinControlWidget</name>
    <message>
        <source>控制面板</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>设备:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>当前光谱仪没有可配置的引脚</source>
        <translation>This spectrometer has no configurable pins</translation>
    </message>
    <message>
        <source>%1 %2 ADC%3:</source>
        <translation>%1 %2 ADC%3:</translation>
    </message>
    <message>
        <source>引脚</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>%1 %2 DAC%3:</source>
        <translation>%1 %2 DAC%3:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>联控</source>
        <translation>Joint control</translation>
    </message>
    <message>
        <source>设备不支持此功能。</source>
        <translation>The device does not support this function.</translation>
    </message>
    <message>
        <source>%1 %2 GPIO%3:</source>
        <translation>%1 %2 GPIO%3:</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>状态: %1</source>
        <translation>State: %1</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>输入态不支持联控</source>
        <translation>Pins set to input cannot take part in joint control</translation>
    </message>
    <message>
        <source>设备不支持</source>
        <translation>Not supported by the device</translation>
    </message>
    <message>
        <source>高电平</source>
        <translation>High</translation>
    </message>
    <message>
        <source>低电平</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>DAC 已开启</source>
        <translation>DAC on</translation>
    </message>
    <message>
        <source>DAC 开启失败, 设备可能不支持此功能。</source>
        <translation>Switching the DAC on failed; the device may not support this function.</translation>
    </message>
</context>
<context>
    <name>PlotSettingWidget</name>
    <message>
        <source>固定</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>自动缩放</source>
        <translation>Auto scale</translation>
    </message>
    <message>
        <source>视图范围</source>
        <translation>View range</translation>
    </message>
    <message>
        <source>X 轴范围</source>
        <translation>X-axis range</translation>
    </message>
    <message>
        <source>Y 轴范围</source>
        <translation>Y-axis range</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>X轴数值异常!</source>
        <translation>Invalid X-axis values!</translation>
    </message>
    <message>
        <source>Y轴数值异常!</source>
        <translation>Invalid Y-axis values!</translation>
    </message>
</context>
<context>
    <name>PlsLearnDlg</name>
    <message>
        <source>PLS建立模型</source>
        <translation>Build PLS model</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>物质浓度(mg/kg)</source>
        <translation>Concentration (mg/kg)</translation>
    </message>
    <message>
        <source>数据所在文件夹</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>新增一行</source>
        <translation>Add row</translation>
    </message>
    <message>
        <source>建立模型</source>
        <translation>Build model</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>点击&apos;...&apos;选择该浓度的数据所在文件夹</source>
        <translation>Click &apos;...&apos; to choose the data folder of this concentration</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>信息请输入完整</source>
        <translation>Please fill in all fields</translation>
    </message>
    <message>
        <source>没有数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>保存PLS模型</source>
        <translation>Save PLS model</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>操作完成</source>
        <translation>Operation finished</translation>
    </message>
    <message>
        <source>建模失败:%1</source>
        <translation>Building the model failed: %1</translation>
    </message>
    <message>
        <source>建模不可中断,请耐心等待完成!</source>
        <translation>Model building cannot be interrupted; please wait until it finishes!</translation>
    </message>
</context>
<context>
    <name>PlsLearnThread</name>
    <message>
        <source>开始计算</source>
        <translation>Calculating</translation>
    </message>
    <message>
        <source>读取光谱文件:</source>
        <translation>Reading spectrum files:</translation>
    </message>
    <message>
        <source>光谱文件读取完成</source>
        <translation>Spectrum files read</translation>
    </message>
    <message>
        <source>解析光谱文件</source>
        <translation>Parsing spectrum files</translation>
    </message>
    <message>
        <source>建立模型</source>
        <translation>Build model</translation>
    </message>
</context>
<context>
    <name>PlsModelFile</name>
    <message>
        <source>PLS文件数组不完整，需要重新生成PLS学习文件！</source>
        <translation>The PLS file is incomplete; the PLS model file must be built again!</translation>
    </message>
    <message>
        <source>PLS文件数组越界，需要重新生成PLS学习文件！</source>
        <translation>The PLS file holds values out of range; the PLS model file must be built again!</translation>
    </message>
    <message>
        <source>头信息与实际数据不匹配</source>
        <translation>The header does not match the data</translation>
    </message>
    <message>
        <source>开始保存模型</source>
        <translation>Saving the model</translation>
    </message>
    <message>
        <source>创建模型</source>
        <translation>Creating the model</translation>
    </message>
    <message>
        <source>写入模型数据(%1/11)</source>
        <translation>Writing model data (%1/11)</translation>
    </message>
    <message>
        <source>模型建立完成</source>
        <translation>Model built</translation>
    </message>
</context>
<context>
    <name>PlsPred</name>
    <message>
        <source>PLS定量分析</source>
        <translation>PLS quantitative analysis</translation>
    </message>
    <message>
        <source>加载PLS模型:</source>
        <translation>Load PLS model:</translation>
    </message>
    <message>
        <source>需预测的光谱数据文件夹: </source>
        <translation>Folder of spectra to predict: </translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>分析结果(含量)</source>
        <translation>Result (content)</translation>
    </message>
    <message>
        <source>启动定量分析</source>
        <translation>Start quantitative analysis</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>加载PLS模型</source>
        <translation>Load PLS model</translation>
    </message>
    <message>
        <source>文件夹为空！</source>
        <translation>The folder is empty!</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请先加载PLS模型</source>
        <translation>Load a PLS model first</translation>
    </message>
    <message>
        <source>数据点数不足</source>
        <translation>Not enough data points</translation>
    </message>
    <message>
        <source>文件无法读取</source>
        <translation>The file cannot be read</translation>
    </message>
</context>
<context>
    <name>PointTableWidget</name>
    <message>
        <source>峰位 [右键选择]</source>
        <translation>Peaks [right-click to choose]</translation>
    </message>
    <message>
        <source>波长:</source>
        <translation>Wavelength:</translation>
    </message>
    <message>
        <source>拉曼位移:</source>
        <translation>Raman shift:</translation>
    </message>
    <message>
        <source>半峰宽（nm）:</source>
        <translation>FWHM (nm):</translation>
    </message>
    <message>
        <source>半峰宽（cm-1）:</source>
        <translation>FWHM (cm-1):</translation>
    </message>
    <message>
        <source>计算峰面积</source>
        <translation>Calculate peak area</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>起始拉曼</source>
        <translation>Raman shift from</translation>
    </message>
    <message>
        <source>结束拉曼</source>
        <translation>Raman shift to</translation>
    </message>
    <message>
        <source>峰面积</source>
        <translation>Peak area</translation>
    </message>
    <message>
        <source>&lt;&lt;-- 向左寻峰 </source>
        <translation>&lt;&lt;-- Find peak to the left </translation>
    </message>
    <message>
        <source> 向右寻峰 --&gt;&gt;</source>
        <translation> Find peak to the right --&gt;&gt;</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>查看指定坐标数值</source>
        <translation>Show values at a given position</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>拉曼位移(cm-1)</source>
        <translation>Raman shift (cm-1)</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Peak intensity</translation>
    </message>
    <message>
        <source>波长(nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>波数(cm-1)</source>
        <translation>Wavenumber (cm-1)</translation>
    </message>
    <message>
        <source>未找到峰信息</source>
        <translation>No peak found</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>不支持在PIXEL坐标轴下进行寻峰</source>
        <translation>Peak search is not available on the pixel axis</translation>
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
</context>
<context>
    <name>PowerControl</name>
    <message>
        <source>通道一：(30V)</source>
        <translation>Channel 1: (30V)</translation>
    </message>
    <message>
        <source>通道二：(30V)</source>
        <translation>Channel 2: (30V)</translation>
    </message>
    <message>
        <source>通道三：(5V)</source>
        <translation>Channel 3: (5V)</translation>
    </message>
    <message>
        <source>设置通道一</source>
        <translation>Set channel 1</translation>
    </message>
    <message>
        <source>设置通道二</source>
        <translation>Set channel 2</translation>
    </message>
    <message>
        <source>设置通道三</source>
        <translation>Set channel 3</translation>
    </message>
    <message>
        <source>电源控制</source>
        <translation>Power supply control</translation>
    </message>
    <message>
        <source>扫描串口</source>
        <translation>Scan serial ports</translation>
    </message>
    <message>
        <source>连接IT322A电源设备</source>
        <translation>Connect IT322A power supply</translation>
    </message>
    <message>
        <source>电压:</source>
        <translation>Voltage:</translation>
    </message>
    <message>
        <source>电流:</source>
        <translation>Current:</translation>
    </message>
    <message>
        <source>电压值:</source>
        <translation>Voltage reading:</translation>
    </message>
    <message>
        <source>电流值:</source>
        <translation>Current reading:</translation>
    </message>
    <message>
        <source>关闭IT6322A电源</source>
        <translation>Disconnect IT6322A power supply</translation>
    </message>
    <message>
        <source>连接IT6322A电源</source>
        <translation>Connect IT6322A power supply</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>设备连接成功！！</source>
        <translation>Device connected!!</translation>
    </message>
    <message>
        <source>设备连接失败，请重试！！</source>
        <translation>Connecting the device failed; please try again!!</translation>
    </message>
</context>
<context>
    <name>PythonProcess</name>
    <message>
        <source>分析服务程序不存在：%1</source>
        <translation>The analysis service program is missing: %1</translation>
    </message>
    <message>
        <source>端口 %1 已被其他程序占用，分析服务无法启动</source>
        <translation>Port %1 is held by another program: the analysis service cannot start</translation>
    </message>
    <message>
        <source>分析服务已退出（退出码 %1）</source>
        <translation>The analysis service ended (exit code %1)</translation>
    </message>
    <message>
        <source>分析服务已退出（退出码 %1）：%2</source>
        <translation>The analysis service ended (exit code %1): %2</translation>
    </message>
    <message>
        <source>分析服务未运行</source>
        <translation>The analysis service is not running</translation>
    </message>
    <message>
        <source>分析服务未运行：%1</source>
        <translation>The analysis service is not running: %1</translation>
    </message>
    <message>
        <source>无法连接分析服务（端口 %1）：%2</source>
        <translation>Cannot connect to the analysis service (port %1): %2</translation>
    </message>
    <message>
        <source>请求的参数有误</source>
        <translation>The request&apos;s arguments are wrong</translation>
    </message>
    <message>
        <source>分析服务的应答过大，已拒收</source>
        <translation>The analysis service&apos;s reply is too large and was refused</translation>
    </message>
    <message>
        <source>分析服务在 %1 秒内未应答</source>
        <translation>The analysis service did not answer within %1 s</translation>
    </message>
    <message>
        <source>分析服务在 %1 秒内未开始监听</source>
        <translation>The analysis service did not start listening within %1 s</translation>
    </message>
    <message>
        <source>端口 %1 上应答的不是本程序启动的分析服务</source>
        <translation>The program answering on port %1 is not the analysis service this program started</translation>
    </message>
    <message>
        <source>分析服务拒绝了请求</source>
        <translation>The analysis service refused the request</translation>
    </message>
    <message>
        <source>分析服务的应答为空</source>
        <translation>The analysis service gave an empty answer</translation>
    </message>
</context>
<context>
    <name>Q3DVisualizePanel</name>
    <message>
        <source>三维谱图</source>
        <translation>3D spectra</translation>
    </message>
    <message>
        <source>正交</source>
        <translation>Orthographic</translation>
    </message>
    <message>
        <source>重置视图</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>快速保存图像</source>
        <translation>Quick save image</translation>
    </message>
    <message>
        <source>选择保存的路径</source>
        <translation>Choose where to save</translation>
    </message>
    <message>
        <source>取消保存</source>
        <translation>Saving cancelled</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>1:测量标准：</source>
        <translation>1: Measurement standard:</translation>
    </message>
    <message>
        <source>2:测量光源：</source>
        <translation>2: Illuminant:</translation>
    </message>
    <message>
        <source>1:D65 光源</source>
        <translation>1: D65 illuminant</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>最大积分时间为%1us</source>
        <translation>The longest integration time is %1 us</translation>
    </message>
    <message>
        <source>激光器中心波长异常,已恢复为默认</source>
        <translation>Invalid laser centre wavelength; the default has been restored</translation>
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
        <source>未发现激光器设备</source>
        <translation>No laser found</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>采集数据还没有完成</source>
        <translation>The acquisition has not finished yet</translation>
    </message>
    <message>
        <source>保存背景</source>
        <translation>Save background</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>保存明光谱</source>
        <translation>Save bright</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>外部手动连接</source>
        <translation>Connected manually outside</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>图谱</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>图像编码失败</source>
        <translation>Encoding the image failed</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>波长(nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Peak intensity</translation>
    </message>
    <message>
        <source>吸光度</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>透射率</source>
        <translation>Transmittance</translation>
    </message>
    <message>
        <source>反射率</source>
        <translation>Reflectance</translation>
    </message>
    <message>
        <source>辐照度</source>
        <translation>Irradiance</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>拉曼位移(cm-1)</source>
        <translation>Raman shift (cm-1)</translation>
    </message>
    <message>
        <source>波数(cm-1)</source>
        <translation>Wavenumber (cm-1)</translation>
    </message>
</context>
<context>
    <name>QuantificationDialog</name>
    <message>
        <source>已知浓度配置文件是CSV文本文件：每行一个光谱文件，先写该光谱文件的路径，逗号后写它的已知浓度。例如：</source>
        <translation>The file of known concentrations is a CSV text file: one spectrum file per line, its path first, then a comma and its known concentration. For example:</translation>
    </message>
    <message>
        <source>尚无数据可分析：请先用“加载配置文件”选择已知浓度配置文件。</source>
        <translation>There is nothing to analyse yet: first choose the file of known concentrations with &quot;Load file&quot;.</translation>
    </message>
    <message>
        <source>此版本尚不能分析已加载的定量数据。</source>
        <translation>This version cannot analyse the loaded quantitative data yet.</translation>
    </message>
</context>
<context>
    <name>RadiationCoef</name>
    <message>
        <source>通量计算</source>
        <translation>Flux</translation>
    </message>
    <message>
        <source>辐射通量: </source>
        <translation>Radiant flux: </translation>
    </message>
    <message>
        <source>光通量: </source>
        <translation>Luminous flux: </translation>
    </message>
</context>
<context>
    <name>RadiationDataRangeDialogClass</name>
    <message>
        <source>辐射测量数据范围</source>
        <translation>Radiometric data range</translation>
    </message>
    <message>
        <source>开始点:</source>
        <translation>Start point:</translation>
    </message>
    <message>
        <source>截至点:</source>
        <translation>End point:</translation>
    </message>
</context>
<context>
    <name>RecordPageHost</name>
    <message>
        <source>加入数据库</source>
        <translation>Add to library</translation>
    </message>
    <message>
        <source>%1：本版本暂不可用</source>
        <translation>%1: not available in this version</translation>
    </message>
    <message>
        <source>检测识别</source>
        <translation>Identify</translation>
    </message>
</context>
<context>
    <name>RemoteManager</name>
    <message>
        <source>请先采集数据</source>
        <translation>Please acquire data first</translation>
    </message>
    <message>
        <source>名称不能为空</source>
        <translation>The name cannot be empty</translation>
    </message>
    <message>
        <source>至少有一个光谱id</source>
        <translation>At least one spectrum id is needed</translation>
    </message>
    <message>
        <source>连接成功:</source>
        <translation>Connected:</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>连接中断</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>当前模式不支持该操作。</source>
        <translation>The current mode does not support this operation.</translation>
    </message>
    <message>
        <source>仅支持反射模式</source>
        <translation>Only supported in reflection mode</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>光谱仪未连接</source>
        <translation>Spectrometer not connected</translation>
    </message>
</context>
<context>
    <name>RemoteSettingWidget</name>
    <message>
        <source>我控制其他设备</source>
        <translation>I control another device</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接服务器</source>
        <translation>Connect to server</translation>
    </message>
    <message>
        <source>服务器IP:</source>
        <translation>Server IP:</translation>
    </message>
    <message>
        <source>服务器端口</source>
        <translation>Server port</translation>
    </message>
    <message>
        <source>其他设备控制我</source>
        <translation>Another device controls me</translation>
    </message>
    <message>
        <source>其他设备要控制本机时，请在设置中把 [Remote] listen_address 和 allowed_peers 改为本机网卡地址和允许的对端地址</source>
        <translation>For another device to control this one, set [Remote] listen_address and allowed_peers in the settings to this machine&apos;s network address and the allowed peer addresses</translation>
    </message>
    <message>
        <source>等待连接中</source>
        <translation>Waiting for connection</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>本机IP:</source>
        <translation>Local IP:</translation>
    </message>
    <message>
        <source>监听端口</source>
        <translation>Listen port</translation>
    </message>
    <message>
        <source>连接中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>RepeatFeatureConfirmDialog</name>
    <message>
        <source>是同一个特征</source>
        <translation>Same feature</translation>
    </message>
    <message>
        <source>不是同一个特征</source>
        <translation>Different feature</translation>
    </message>
    <message>
        <source>当前的特征信息</source>
        <translation>Current feature</translation>
    </message>
    <message>
        <source>库中已存在的特征信息</source>
        <translation>Feature in the database</translation>
    </message>
    <message>
        <source>起始位移</source>
        <translation>Start shift</translation>
    </message>
    <message>
        <source>截至位移</source>
        <translation>End shift</translation>
    </message>
    <message>
        <source>特征信息</source>
        <translation>Feature note</translation>
    </message>
    <message>
        <source>自适应</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>当前特征峰</source>
        <translation>Current feature peak</translation>
    </message>
    <message>
        <source>库中相似特征峰</source>
        <translation>Similar feature peak in the database</translation>
    </message>
</context>
<context>
    <name>SearchResultWidget</name>
    <message>
        <source>物质名称</source>
        <translation>Substance</translation>
    </message>
    <message>
        <source>物质含量</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>算法模块</source>
        <translation>Algorithm</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Automatic identification</translation>
    </message>
    <message>
        <source>匹配阈值(%):</source>
        <translation>Match threshold (%):</translation>
    </message>
    <message>
        <source>容差范围(波数):</source>
        <translation>Tolerance (wavenumber):</translation>
    </message>
    <message>
        <source>混合物个数:</source>
        <translation>Mixture components:</translation>
    </message>
    <message>
        <source>最大匹配结果数量:</source>
        <translation>Maximum number of matches:</translation>
    </message>
    <message>
        <source>当前的算法:</source>
        <translation>Current algorithm:</translation>
    </message>
    <message>
        <source>匹配物质列表</source>
        <translation>Matched substances</translation>
    </message>
    <message>
        <source>匹配结果</source>
        <translation>Match results</translation>
    </message>
    <message>
        <source>HQI相似度</source>
        <translation>HQI similarity</translation>
    </message>
    <message>
        <source>逆检索峰位匹配</source>
        <translation>Reverse search peak matching</translation>
    </message>
    <message>
        <source>混合物谱析</source>
        <translation>Mixture analysis</translation>
    </message>
    <message>
        <source>CNN识别</source>
        <translation>CNN identification</translation>
    </message>
    <message>
        <source>混合物定量(Python)</source>
        <translation>Mixture quantification (Python)</translation>
    </message>
    <message>
        <source>余弦相似度</source>
        <translation>Cosine similarity</translation>
    </message>
    <message>
        <source>SVM</source>
        <translation>SVM</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>没有找到任何标准库图谱</source>
        <translation>No library spectra found</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>容差范围输入错误</source>
        <translation>Invalid tolerance</translation>
    </message>
    <message>
        <source>无匹配物质</source>
        <translation>No matching substance</translation>
    </message>
    <message>
        <source>注意，记录列表选中项非原始数据时会影响匹配度</source>
        <translation>Note: matching is less reliable when the record selected in the list is not raw data</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>数据去基线处理请选择airpls,以保证和数据库数据一致</source>
        <translation>For baseline removal choose airPLS, to stay consistent with the library data</translation>
    </message>
    <message>
        <source>模型与谱库不一致,请重新训练模型</source>
        <translation>The model does not match the library; please train the model again</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>[未入库]</source>
        <translation>[not in library]</translation>
    </message>
    <message>
        <source>混合物</source>
        <translation>Mixture</translation>
    </message>
    <message>
        <source>分析服务失败：%1</source>
        <translation>The analysis service failed: %1</translation>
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
    <name>SerialPortThread</name>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>Operation failed</translation>
    </message>
    <message>
        <source>串口打开失败</source>
        <translation>Opening the serial port failed</translation>
    </message>
    <message>
        <source>设备无响应,请检查设备。</source>
        <translation>The device does not respond; please check it.</translation>
    </message>
    <message>
        <source>设备通讯异常</source>
        <translation>Device communication error</translation>
    </message>
</context>
<context>
    <name>SerialSpectrometerProbeDialog</name>
    <message>
        <source>添加串口光谱仪</source>
        <translation>Add serial spectrometer</translation>
    </message>
    <message>
        <source>串口号:</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>串口光谱仪打开失败，请检查串口</source>
        <translation>The serial spectrometer could not be opened; please check the serial port</translation>
    </message>
</context>
<context>
    <name>SlopeGraphWidget</name>
    <message>
        <source>扫描未完成，测量已停止</source>
        <translation>The scan did not finish; the measurement was stopped</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>采集参数设定</source>
        <translation>Acquisition settings</translation>
    </message>
    <message>
        <source>名称:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>比色皿:</source>
        <translation>Cuvette:</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>项目设置</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>电机平台</source>
        <translation>Motor stage</translation>
    </message>
    <message>
        <source>就绪(Zero)</source>
        <translation>Ready (Zero)</translation>
    </message>
    <message>
        <source>分离(Home)</source>
        <translation>Separate (Home)</translation>
    </message>
    <message>
        <source>一键测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>斜率测量</source>
        <translation>Slope scan</translation>
    </message>
    <message>
        <source>浓度计算</source>
        <translation>Concentration calculation</translation>
    </message>
    <message>
        <source>光程(mm)</source>
        <translation>Path length (mm)</translation>
    </message>
    <message>
        <source>Abs(不计算请写0)</source>
        <translation>Abs (0 to leave out)</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>吸光度</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>分析</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>分析原始</source>
        <translation>Analyse original</translation>
    </message>
    <message>
        <source>加载原始</source>
        <translation>Load original</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>浓度测量结果</source>
        <translation>Concentration result</translation>
    </message>
    <message>
        <source>消光值系数:</source>
        <translation>Extinction coefficient:</translation>
    </message>
    <message>
        <source>浓度准确性 R2:</source>
        <translation>Concentration accuracy R2:</translation>
    </message>
    <message>
        <source>样品浓度斜率:</source>
        <translation>Sample concentration slope:</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>平台移动失败，测量已停止</source>
        <translation>The stage did not move; the measurement stopped</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>采集完成</source>
        <translation>Acquisition complete</translation>
    </message>
</context>
<context>
    <name>SlopeProject</name>
    <message>
        <source>输入无效！请检查您的输入。</source>
        <translation>Invalid input! Please check your input.</translation>
    </message>
</context>
<context>
    <name>SlopeSequence</name>
    <message>
        <source>平台移动失败，测量已停止：%1</source>
        <translation>The stage did not move; the measurement was stopped: %1</translation>
    </message>
    <message>
        <source>未选择扫描文件夹，测量已取消</source>
        <translation>No folder was chosen for the scan; the measurement was cancelled</translation>
    </message>
    <message>
        <source>扫描未开始，测量已停止</source>
        <translation>The scan did not start; the measurement was stopped</translation>
    </message>
    <message>
        <source>扫描未开始，测量已停止：%1</source>
        <translation>The scan did not start; the measurement was stopped: %1</translation>
    </message>
    <message>
        <source>平台移动失败，测量已停止</source>
        <translation>The stage did not move; the measurement stopped</translation>
    </message>
    <message>
        <source>数据归零失败，请重新插拔光纤，再次进行采集</source>
        <translation>Zeroing failed. Reconnect the fibre and acquire again</translation>
    </message>
    <message>
        <source>粗扫数据不足，请重新测量</source>
        <translation>Too few coarse-scan values; measure again</translation>
    </message>
    <message>
        <source>采集波长%1nm不在光谱仪的波长范围(%2–%3nm)内，请在项目设置中修改</source>
        <translation>The wavelength %1 nm lies outside the spectrometer&apos;s range (%2–%3 nm): change it in the project settings</translation>
    </message>
</context>
<context>
    <name>SpectrumAdvancedSettingDialog</name>
    <message>
        <source>读取当前设置</source>
        <translation>Read current settings</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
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
        <source>不合并</source>
        <translation>None</translation>
    </message>
    <message>
        <source>二合一</source>
        <translation>2 in 1</translation>
    </message>
    <message>
        <source>四合一</source>
        <translation>4 in 1</translation>
    </message>
    <message>
        <source>光谱仪高级设置</source>
        <translation>Spectrometer advanced settings</translation>
    </message>
    <message>
        <source>光谱仪:</source>
        <translation>Spectrometer:</translation>
    </message>
    <message>
        <source>硬件</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>软件</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>去暗噪</source>
        <translation>Dark-noise removal</translation>
    </message>
    <message>
        <source>拉伸</source>
        <translation>Stretching</translation>
    </message>
    <message>
        <source>像素平滑</source>
        <translation>Pixel smoothing</translation>
    </message>
    <message>
        <source>电路模拟增益</source>
        <translation>Circuit analog gain</translation>
    </message>
    <message>
        <source>一档</source>
        <translation>Level 1</translation>
    </message>
    <message>
        <source>二档</source>
        <translation>Level 2</translation>
    </message>
    <message>
        <source>三档</source>
        <translation>Level 3</translation>
    </message>
    <message>
        <source>四档</source>
        <translation>Level 4</translation>
    </message>
    <message>
        <source>内部模拟增益</source>
        <translation>Internal analog gain</translation>
    </message>
    <message>
        <source>增益1: 16nV/e</source>
        <translation>Gain 1: 16nV/e</translation>
    </message>
    <message>
        <source>增益2: 160nV/e</source>
        <translation>Gain 2: 160nV/e</translation>
    </message>
    <message>
        <source>增益3: 320nV/e</source>
        <translation>Gain 3: 320nV/e</translation>
    </message>
    <message>
        <source>增益4: 930nV/e</source>
        <translation>Gain 4: 930nV/e</translation>
    </message>
    <message>
        <source>奇偶通道效应调整</source>
        <translation>Odd/even channel correction</translation>
    </message>
    <message>
        <source>奇效应开关</source>
        <translation>Odd correction</translation>
    </message>
    <message>
        <source>奇效应参数:</source>
        <translation>Odd value:</translation>
    </message>
    <message>
        <source>偶效应开关</source>
        <translation>Even correction</translation>
    </message>
    <message>
        <source>偶效应参数:</source>
        <translation>Even value:</translation>
    </message>
    <message>
        <source>24PIN串口</source>
        <translation>24-pin serial port</translation>
    </message>
    <message>
        <source>串口类型</source>
        <translation>Port type</translation>
    </message>
    <message>
        <source>TTL</source>
        <translation>TTL</translation>
    </message>
    <message>
        <source>RS232</source>
        <translation>RS232</translation>
    </message>
    <message>
        <source>串口编号</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>光谱像元遮挡</source>
        <translation>Pixel masking</translation>
    </message>
    <message>
        <source>左侧遮挡</source>
        <translation>Mask left</translation>
    </message>
    <message>
        <source>右侧遮挡</source>
        <translation>Mask right</translation>
    </message>
    <message>
        <source>卓镭激光</source>
        <translation>External laser</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>卓镭激光时钟控制</source>
        <translation>External laser clock</translation>
    </message>
    <message>
        <source>平均模式</source>
        <translation>Averaging mode</translation>
    </message>
    <message>
        <source>滑动模式</source>
        <translation>Sliding</translation>
    </message>
    <message>
        <source>适合实时或连续数据流的平滑处理。使用一个固定长度的队列来维持最近的 N 次数据，每次新数据到来就淘汰最旧数据然后计算平均</source>
        <translation>Suits smoothing of live or continuous data: a fixed-length queue keeps the last N frames; each new frame replaces the oldest and the average is computed</translation>
    </message>
    <message>
        <source>重新采样模式</source>
        <translation>Resampling</translation>
    </message>
    <message>
        <source>适合需要精确控制采样次数的场景。每次都重新采集固定次数的数据然后计算平均</source>
        <translation>Suits measurements that need an exact number of frames: each time a fixed number of frames is acquired anew and averaged</translation>
    </message>
    <message>
        <source>Binning模式</source>
        <translation>Binning mode</translation>
    </message>
    <message>
        <source>时间Binning</source>
        <translation>Time binning</translation>
    </message>
    <message>
        <source>互联网光谱仪RTC时间</source>
        <translation>Network spectrometer clock</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>与当前电脑时间校对</source>
        <translation>Set to computer time</translation>
    </message>
    <message>
        <source>硬件减暗电平</source>
        <translation>Hardware dark level</translation>
    </message>
    <message>
        <source>相邻像元校准</source>
        <translation>Adjacent pixel calibration</translation>
    </message>
    <message>
        <source>浮点型数据</source>
        <translation>Float data</translation>
    </message>
    <message>
        <source>低通滤波</source>
        <translation>Low-pass filter</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>以下设置写入设备失败：</source>
        <translation>The device refused these settings: </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>像素Binning修改失败!</source>
        <translation>Changing the pixel binning failed!</translation>
    </message>
    <message>
        <source>时间Binning修改失败!</source>
        <translation>Changing the time binning failed!</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>修改未保存是否立即保存！</source>
        <translation>The changes are not saved. Save them now?</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>校准失败</source>
        <translation>Calibration failed</translation>
    </message>
</context>
<context>
    <name>SpectrumFiles</name>
    <message>
        <source>像素</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>波长</source>
        <translation>Wavelength</translation>
    </message>
    <message>
        <source>拉曼位移</source>
        <translation>Raman Shift</translation>
    </message>
    <message>
        <source>波数</source>
        <translation>Wavenumber</translation>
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
    <name>StageFailure</name>
    <message>
        <source>未选择移动平台类型</source>
        <translation>No stage kind is chosen</translation>
    </message>
    <message>
        <source>移动平台没有该轴</source>
        <translation>The stage has no such axis</translation>
    </message>
    <message>
        <source>目标位置超出移动平台行程：%1轴目标%2%4，上限%3%4</source>
        <translation>Target beyond the stage&apos;s travel: %1 axis target %2%4, upper limit %3%4</translation>
    </message>
    <message>
        <source>目标位置超出移动平台行程：%1轴目标%2%5，行程%3–%4%5</source>
        <translation>Target beyond the stage&apos;s travel: %1 axis target %2%5, travel %3–%4%5</translation>
    </message>
    <message>
        <source>%1轴尚未回零，请先复位移动平台</source>
        <translation>The %1 axis has not been homed: reset the stage first</translation>
    </message>
    <message>
        <source>电机无应答(电机通信端口：%1)，请检查电机电源、连线和端口设置</source>
        <translation>The motor does not answer (motor port: %1): check the motor&apos;s power, its cable and the port setting</translation>
    </message>
    <message>
        <source>移动平台未连接：没有串口上的电机应答，请检查电机连线和端口设置</source>
        <translation>The stage is not connected: no motor answers on any serial line; check the motor&apos;s cable and the port setting</translation>
    </message>
    <message>
        <source>移动平台未连接(电机通信端口：%1)，请检查端口设置</source>
        <translation>The stage is not connected (motor port: %1): check the port setting</translation>
    </message>
    <message>
        <source>移动平台未连接(控制器地址：%1)，请检查网络和控制器地址</source>
        <translation>The stage is not connected (controller address: %1): check the network and the controller address</translation>
    </message>
    <message>
        <source>移动平台控制器拒绝了命令(错误码%1)</source>
        <translation>The stage controller refused the command (error code %1)</translation>
    </message>
    <message>
        <source>移动平台没有移动：电机无应答(错误码%1)</source>
        <translation>The stage did not move: the motor does not answer (error code %1)</translation>
    </message>
    <message>
        <source>步</source>
        <translation> steps</translation>
    </message>
</context>
<context>
    <name>StepperMotor</name>
    <message>
        <source>未找到电机</source>
        <translation>No motor found</translation>
    </message>
</context>
<context>
    <name>TECSettingsWidget</name>
    <message>
        <source>正在检测TEC模块...</source>
        <translation>Detecting the TEC module...</translation>
    </message>
    <message>
        <source>未连接光谱仪</source>
        <translation>No spectrometer connected</translation>
    </message>
    <message>
        <source>未检测到TEC模块</source>
        <translation>No TEC module detected</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>TEC模块读取超时 </source>
        <translation>Reading the TEC module timed out </translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>设置完成</source>
        <translation>Settings done</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>目标温度只支持整数类型</source>
        <translation>The target temperature must be a whole number</translation>
    </message>
    <message>
        <source>设置目标温度失败</source>
        <translation>Setting the target temperature failed</translation>
    </message>
    <message>
        <source> 设置开关失败</source>
        <translation> Switching on/off failed</translation>
    </message>
    <message>
        <source>版本:</source>
        <translation>Version:</translation>
    </message>
</context>
<context>
    <name>TECSettingsWidgetUI</name>
    <message>
        <source>TEC设置界面</source>
        <translation>TEC settings</translation>
    </message>
    <message>
        <source>光谱仪名称:</source>
        <translation>Spectrometer name:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>TEC设置</source>
        <translation>TEC settings</translation>
    </message>
    <message>
        <source>目标温度</source>
        <translation>Target temperature</translation>
    </message>
    <message>
        <source>当前温度</source>
        <translation>Current temperature</translation>
    </message>
    <message>
        <source>开关</source>
        <translation>On/off</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>刷新温度</source>
        <translation>Refresh temperature</translation>
    </message>
    <message>
        <source>自动刷新温度</source>
        <translation>Refresh temperature automatically</translation>
    </message>
</context>
<context>
    <name>TcpServer</name>
    <message>
        <source>The listen address &quot;%1&quot; is not a valid address.</source>
        <translation>The listen address &quot;%1&quot; is not a valid address.</translation>
    </message>
    <message>
        <source>不存在有效的图谱</source>
        <translation>No valid spectrum</translation>
    </message>
</context>
<context>
    <name>TcpServerRadia</name>
    <message>
        <source>未连接.....</source>
        <translation>Not connected.....</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>建立连接失败....</source>
        <translation>Connection failed....</translation>
    </message>
    <message>
        <source>建立连接成功....</source>
        <translation>Connected....</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>连接已经断开....</source>
        <translation>Disconnected....</translation>
    </message>
</context>
<context>
    <name>TecTargetLimits</name>
    <message>
        <source>目标温度超出范围（%1 ~ %2 ℃）</source>
        <translation>Target temperature out of range (%1 ~ %2 ℃)</translation>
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
    <message>
        <source>时序</source>
        <translation>Time series</translation>
    </message>
    <message>
        <source>时序
</source>
        <translation>Time series
</translation>
    </message>
    <message>
        <source>时间,</source>
        <translation>Time,</translation>
    </message>
    <message>
        <source>强度,</source>
        <translation>Intensity,</translation>
    </message>
    <message>
        <source>温度(℃)
</source>
        <translation>Temperature (℃)
</translation>
    </message>
    <message>
        <source>强度
</source>
        <translation>Intensity
</translation>
    </message>
    <message>
        <source>CSV文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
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
    <name>TrainTestThread</name>
    <message>
        <source>数据库为空</source>
        <translation>The library is empty</translation>
    </message>
    <message>
        <source>数据库有某个物质拉曼图谱点数少于1801个点</source>
        <translation>A substance in the library has a Raman spectrum with fewer than 1801 points</translation>
    </message>
    <message>
        <source>混合物模型类别数%1超过上限%2,请减少谱库物质</source>
        <translation>The mixture model has %1 classes, more than the limit of %2; please reduce the substances in the library</translation>
    </message>
    <message>
        <source>模型文件无法读取</source>
        <translation>The model file cannot be read</translation>
    </message>
    <message>
        <source>模型与输入不符: %1</source>
        <translation>The model does not fit the input: %1</translation>
    </message>
    <message>
        <source>输入的数据不符合格式要求</source>
        <translation>The input data does not have the required format</translation>
    </message>
    <message>
        <source>模型与谱库不一致,请重新训练模型</source>
        <translation>The model does not match the library; please train the model again</translation>
    </message>
</context>
<context>
    <name>TrainWidget</name>
    <message>
        <source>模型训练（trian）</source>
        <translation>Model training</translation>
    </message>
    <message>
        <source>开始训练</source>
        <translation>Start training</translation>
    </message>
    <message>
        <source>纯净物</source>
        <translation>Pure substances</translation>
    </message>
    <message>
        <source>混合物</source>
        <translation>Mixture</translation>
    </message>
    <message>
        <source>学习率: </source>
        <translation>Learning rate: </translation>
    </message>
    <message>
        <source>最小学习率: </source>
        <translation>Minimum learning rate: </translation>
    </message>
    <message>
        <source>效果展示: </source>
        <translation>Results: </translation>
    </message>
    <message>
        <source>物质类型: </source>
        <translation>Substance type: </translation>
    </message>
    <message>
        <source>学习率衰减: </source>
        <translation>Learning rate decay: </translation>
    </message>
    <message>
        <source>训练批次: </source>
        <translation>Batch size: </translation>
    </message>
    <message>
        <source>训练轮数: </source>
        <translation>Epochs: </translation>
    </message>
    <message>
        <source>训练显示</source>
        <translation>Training progress</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>训练参数无效</source>
        <translation>Invalid training parameters</translation>
    </message>
</context>
<context>
    <name>TriggerWidget</name>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>设备id: </source>
        <translation>Device ID: </translation>
    </message>
    <message>
        <source>序列号: </source>
        <translation>Serial number: </translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>控制面板</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>触发源</source>
        <translation>Trigger source</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Periodic</translation>
    </message>
    <message>
        <source>高电平</source>
        <translation>High</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>通道 1</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>通道 2</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>Q_OUT 输出延时</source>
        <translation>Q_OUT output delay</translation>
    </message>
    <message>
        <source>CLK   输出延时</source>
        <translation>CLK   output delay</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>断开成功</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>断开失败</source>
        <translation>Disconnecting failed</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>继承关系存在循环</source>
        <translation>The inheritance forms a loop</translation>
    </message>
    <message>
        <source>触发时间超出范围</source>
        <translation>Trigger time out of range</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>TriggerWidgetMgr</name>
    <message>
        <source>触发板管理器</source>
        <translation>Trigger board manager</translation>
    </message>
    <message>
        <source>扫描设备</source>
        <translation>Scan for devices</translation>
    </message>
    <message>
        <source>设备未找到</source>
        <translation>No device found</translation>
    </message>
    <message>
        <source>扫描设备中...</source>
        <translation>Scanning for devices...</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
</context>
<context>
    <name>TwoLampCalibration</name>
    <message>
        <source>导入标定数据错误，请重新导入</source>
        <translation>The imported calibration data is wrong; please import it again</translation>
    </message>
    <message>
        <source>设备未采集明光谱，请重新采集</source>
        <translation>The device has no bright spectrum; please acquire it again</translation>
    </message>
    <message>
        <source>数据采集错误，请重新采集</source>
        <translation>Acquisition error; please acquire again</translation>
    </message>
</context>
<context>
    <name>ViewDatabaseWidget</name>
    <message>
        <source>获取云端数据库列表失败，列表保留上次的内容</source>
        <translation>The cloud library list could not be fetched; the list keeps its last content</translation>
    </message>
    <message>
        <source>物质类别:      </source>
        <translation>Category:      </translation>
    </message>
    <message>
        <source>所有类别</source>
        <translation>All categories</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>Integration time</translation>
    </message>
    <message>
        <source>激光功率</source>
        <translation>Laser power</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>相似值</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>检测时间</source>
        <translation>Detected</translation>
    </message>
    <message>
        <source>查看选择数据</source>
        <translation>View selected data</translation>
    </message>
    <message>
        <source>添加至数据列表</source>
        <translation>Add to data list</translation>
    </message>
    <message>
        <source>删除当前数据</source>
        <translation>Delete current data</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>同步标准谱库</source>
        <translation>Synchronise standard library</translation>
    </message>
    <message>
        <source>连接类型： </source>
        <translation>Connection type: </translation>
    </message>
    <message>
        <source>数据库视图:</source>
        <translation>Library view:</translation>
    </message>
    <message>
        <source>搜索内容：    </source>
        <translation>Search text:    </translation>
    </message>
    <message>
        <source>搜索字段名称:      </source>
        <translation>Search field:      </translation>
    </message>
    <message>
        <source>本地 数据库</source>
        <translation>Local library</translation>
    </message>
    <message>
        <source>云端 数据库</source>
        <translation>Cloud library</translation>
    </message>
    <message>
        <source>标准谱库</source>
        <translation>Standard library</translation>
    </message>
    <message>
        <source>检测记录</source>
        <translation>Detection records</translation>
    </message>
    <message>
        <source>搜索物质名称</source>
        <translation>Search substance name</translation>
    </message>
    <message>
        <source>搜索物质CAS</source>
        <translation>Search substance CAS</translation>
    </message>
    <message>
        <source>云端检测</source>
        <translation>Cloud detection</translation>
    </message>
    <message>
        <source>加入云数据库</source>
        <translation>Add to cloud library</translation>
    </message>
    <message>
        <source>识别检测</source>
        <translation>Identify</translation>
    </message>
    <message>
        <source>加入数据库</source>
        <translation>Add to library</translation>
    </message>
    <message>
        <source>同步检测记录</source>
        <translation>Synchronise detection records</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>重复下载</source>
        <translation>Already downloaded</translation>
    </message>
    <message>
        <source>双击下载图谱</source>
        <translation>Double-click to download the spectrum</translation>
    </message>
    <message>
        <source>删除数据</source>
        <translation>Delete data</translation>
    </message>
    <message>
        <source>是否确认删除当前数据，删除后将不能恢复，请谨慎操作</source>
        <translation>Delete the current data? It cannot be restored afterwards; please take care.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>同步操作会覆盖本地数据库内容，是否继续？</source>
        <translation>Synchronising overwrites the local library. Continue?</translation>
    </message>
    <message>
        <source>正在同步</source>
        <translation>Synchronising</translation>
    </message>
    <message>
        <source>同步谱库结束</source>
        <translation>Library synchronisation finished</translation>
    </message>
    <message>
        <source>同步谱库结束，%1 条数据未能同步</source>
        <translation>Library synchronisation finished; records not synchronised: %1</translation>
    </message>
    <message>
        <source>请选择模板保存路径...</source>
        <translation>Choose the export folder...</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>只能导出自建库</source>
        <translation>Only your own categories can be exported</translation>
    </message>
    <message>
        <source>有 %1 个文件未能导出</source>
        <translation>Files not exported: %1</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>状态码：</source>
        <translation>Status code: </translation>
    </message>
    <message>
        <source>
文件上传到手持式设备失败，请您确认一下您的电脑是否连接上手持设备</source>
        <translation>
The file could not be uploaded to the handheld device; please check that your computer is connected to it</translation>
    </message>
    <message>
        <source>上传成功</source>
        <translation>Upload succeeded</translation>
    </message>
    <message>
        <source>文件成功上传到手持式设备，可以使用新的数据库进行分析</source>
        <translation>The file was uploaded to the handheld device; the new library can be used for analysis</translation>
    </message>
    <message>
        <source>编辑当前数据</source>
        <translation>Edit current data</translation>
    </message>
    <message>
        <source>保存当前数据</source>
        <translation>Save current data</translation>
    </message>
    <message>
        <source>上传至手持设备</source>
        <translation>Upload to handheld device</translation>
    </message>
    <message>
        <source>手持设备地址无效：%1</source>
        <translation>The handheld device&apos;s address is not valid: %1</translation>
    </message>
    <message>
        <source>导出数据库</source>
        <translation>Export library</translation>
    </message>
</context>
<context>
    <name>VirtualKeyboardDialog</name>
    <message>
        <source>输入值</source>
        <translation>Enter value</translation>
    </message>
    <message>
        <source>确   定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取   消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>VisualizePanel</name>
    <message>
        <source>像素(Pixel)</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>波长(nm)</source>
        <translation>Wavelength (nm)</translation>
    </message>
    <message>
        <source>波数(cm-1)</source>
        <translation>Wavenumber (cm-1)</translation>
    </message>
    <message>
        <source>拉曼位移(cm-1)</source>
        <translation>Raman shift (cm-1)</translation>
    </message>
    <message>
        <source>复制采集图谱数据</source>
        <translation>Copy acquired spectrum data</translation>
    </message>
    <message>
        <source>保存光谱图片</source>
        <translation>Save spectrum image</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>不支持在PIXEL坐标轴下进行寻峰</source>
        <translation>Peak search is not available on the pixel axis</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>Pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Wavelength(nm)</source>
        <translation>Wavelength(nm)</translation>
    </message>
    <message>
        <source>Raman Shift(cm-1)</source>
        <translation>Raman Shift(cm-1)</translation>
    </message>
    <message>
        <source>Wave Number(cm-1)</source>
        <translation>Wave Number(cm-1)</translation>
    </message>
</context>
<context>
    <name>VtFirmwareUpgradesThread</name>
    <message>
        <source>不是有效的升级文件。</source>
        <translation>Not a valid upgrade file.</translation>
    </message>
    <message>
        <source>版本异常,不是有效的升级文件。</source>
        <translation>Unexpected version; not a valid upgrade file.</translation>
    </message>
    <message>
        <source>文件校验失败。</source>
        <translation>The file check failed.</translation>
    </message>
    <message>
        <source>文件数据异常。</source>
        <translation>The file data is invalid.</translation>
    </message>
    <message>
        <source>开始升级...</source>
        <translation>Starting the upgrade...</translation>
    </message>
    <message>
        <source>升级文件不存在！</source>
        <translation>The upgrade file does not exist!</translation>
    </message>
    <message>
        <source>文件打开失败！</source>
        <translation>Opening the file failed!</translation>
    </message>
    <message>
        <source>文件解析失败:</source>
        <translation>Parsing the file failed:</translation>
    </message>
    <message>
        <source>未配置升级密码。</source>
        <translation>No upgrade password is configured.</translation>
    </message>
    <message>
        <source>校验文件</source>
        <translation>Checking the file</translation>
    </message>
    <message>
        <source>文件校验通过</source>
        <translation>File check passed</translation>
    </message>
    <message>
        <source>写入数据...</source>
        <translation>Writing data...</translation>
    </message>
    <message>
        <source>设备不支持升级</source>
        <translation>The device does not support upgrades</translation>
    </message>
    <message>
        <source>数据传输出错！</source>
        <translation>Data transfer error!</translation>
    </message>
</context>
<context>
    <name>WavelengthCalibration</name>
    <message>
        <source>谱峰识别信噪比(800-2000):</source>
        <translation>Peak detection SNR (800-2000):</translation>
    </message>
    <message>
        <source>选择标准光源</source>
        <translation>Reference lamp</translation>
    </message>
    <message>
        <source>汞氩灯</source>
        <translation>Mercury-argon</translation>
    </message>
    <message>
        <source>点击测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>生成校准参数</source>
        <translation>Generate coefficients</translation>
    </message>
    <message>
        <source>波长校准</source>
        <translation>Wavelength calibration</translation>
    </message>
    <message>
        <source>基线BASE:</source>
        <translation>BASE:</translation>
    </message>
    <message>
        <source>将参数写入设备</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>读取当前光谱仪系数</source>
        <translation>Read device coefficients</translation>
    </message>
    <message>
        <source>汞氩灯标准值nm</source>
        <translation>Mercury-argon standard (nm)</translation>
    </message>
    <message>
        <source>Argon标准值nm</source>
        <translation>Argon standard (nm)</translation>
    </message>
    <message>
        <source>Neon标准值nm</source>
        <translation>Neon standard (nm)</translation>
    </message>
    <message>
        <source>Xenon标准值nm</source>
        <translation>Xenon standard (nm)</translation>
    </message>
    <message>
        <source>Krypton标准值nm</source>
        <translation>Krypton standard (nm)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请设置图谱X轴为像素</source>
        <translation>Please set the plot&apos;s x axis to pixels</translation>
    </message>
    <message>
        <source>谱峰序号</source>
        <translation>Line no.</translation>
    </message>
    <message>
        <source>预测峰值波长</source>
        <translation>Predicted peak wavelength</translation>
    </message>
    <message>
        <source>峰值像素(不参与计算写0，也可手动增加)</source>
        <translation>Peak pixel (0 leaves the line out; may be typed)</translation>
    </message>
    <message>
        <source>偏差nm</source>
        <translation>Deviation (nm)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Can not find pixel.</source>
        <translation>Can not find pixel.</translation>
    </message>
    <message>
        <source>At least four pixels are needed.</source>
        <translation>At least four pixels are needed.</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>计算完成</source>
        <translation>Calculation finished</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>确定将新的校准参数写入光谱仪中？写入后将丢失以前的参数，请谨慎操作</source>
        <translation>Write the new calibration coefficients into the spectrometer? Its previous coefficients will be lost; proceed with care.</translation>
    </message>
    <message>
        <source>参数写入失败，请重新校准</source>
        <translation>Writing the coefficients failed; please calibrate again.</translation>
    </message>
    <message>
        <source>参数写入成功 请重启设备</source>
        <translation>Coefficients written. Please restart the device.</translation>
    </message>
    <message>
        <source>%1条谱线的偏差超过0.8 nm（标红，可能是重叠的谱峰）：%2 nm。
是否将其排除，不参与计算？</source>
        <translation>%1 lines deviate by more than 0.8 nm (marked red, possibly blended peaks): %2 nm.
Leave them out of the calculation?</translation>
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
    <name>WidgetGray</name>
    <message>
        <source>高光谱计算方式</source>
        <translation>Map quantity</translation>
    </message>
    <message>
        <source>峰强</source>
        <translation>Peak intensity</translation>
    </message>
    <message>
        <source>峰面积</source>
        <translation>Peak area</translation>
    </message>
    <message>
        <source>按峰强计算</source>
        <translation>By peak intensity</translation>
    </message>
    <message>
        <source>显示灰度图</source>
        <translation>Show map</translation>
    </message>
    <message>
        <source>峰强X坐标</source>
        <translation>Peak X</translation>
    </message>
    <message>
        <source> 峰强Y坐标</source>
        <translation> Peak Y</translation>
    </message>
    <message>
        <source>按峰面积计算</source>
        <translation>By peak area</translation>
    </message>
    <message>
        <source>起始坐标</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束坐标</source>
        <translation>End</translation>
    </message>
    <message>
        <source>显示计量单位</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>自适应</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>色块最大值</source>
        <translation>Colour maximum</translation>
    </message>
    <message>
        <source>色块最小值</source>
        <translation>Colour minimum</translation>
    </message>
    <message>
        <source>平滑范围</source>
        <translation>Smoothing range</translation>
    </message>
    <message>
        <source>平滑程度</source>
        <translation>Smoothing level</translation>
    </message>
    <message>
        <source>保存高光谱</source>
        <translation>Save map</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Multicolour</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>当前选中的光谱不是高光谱</source>
        <translation>The selected spectrum is not a hyperspectral scan</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>保存成功！</source>
        <translation>Saved!</translation>
    </message>
</context>
<context>
    <name>WidgetGrayPreview</name>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>PNG File(*.png);;JPG File(*.jpg)</source>
        <translation>PNG File(*.png);;JPG File(*.jpg)</translation>
    </message>
</context>
<context>
    <name>WidgetSemiQuantitative</name>
    <message>
        <source>POD 半定量分析</source>
        <translation>POD semi-quantitative analysis</translation>
    </message>
    <message>
        <source>拉曼半定量验证</source>
        <translation>Raman semi-quantitative validation</translation>
    </message>
    <message>
        <source>物质名称:  </source>
        <translation>Substance:  </translation>
    </message>
    <message>
        <source>学习模型中物质已知的浓度(mg/kg):  </source>
        <translation>Known concentration in the model spectra (mg/kg):  </translation>
    </message>
    <message>
        <source>物质特征峰位(cm-1):  </source>
        <translation>Marker peaks (cm-1):  </translation>
    </message>
    <message>
        <source>Model 学习模型文件夹:  </source>
        <translation>Model spectra folder:  </translation>
    </message>
    <message>
        <source>Test 验证模型文件夹:  </source>
        <translation>Test data sets:  </translation>
    </message>
    <message>
        <source>模型输出保存路径:  </source>
        <translation>Output folder:  </translation>
    </message>
    <message>
        <source>峰位计算时 峰位偏移最大冗余值(波数):  </source>
        <translation>Largest peak shift allowed (cm-1):  </translation>
    </message>
    <message>
        <source>峰位计算时 寻峰信噪比:  </source>
        <translation>Peak search signal-to-noise ratio:  </translation>
    </message>
    <message>
        <source>生成半定量判定模型</source>
        <translation>Build semi-quantitative model</translation>
    </message>
    <message>
        <source>使用半定量模型对 [未知目标样本] 进行判定计算</source>
        <translation>Judge [unknown samples] with the semi-quantitative model</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>模型计算完成</source>
        <translation>Model computed</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>计算出错</source>
        <translation>The computation failed</translation>
    </message>
    <message>
        <source>物质浓度</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>检出数量</source>
        <translation>Detected</translation>
    </message>
    <message>
        <source>样品总数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>请输入信噪比！</source>
        <translation>Enter the signal-to-noise ratio.</translation>
    </message>
    <message>
        <source>请输入物质名称！</source>
        <translation>Enter the substance name.</translation>
    </message>
    <message>
        <source>请输入标志峰位！</source>
        <translation>Enter the marker peak position.</translation>
    </message>
    <message>
        <source>请输入物质浓度！</source>
        <translation>Enter the substance concentration.</translation>
    </message>
    <message>
        <source>请选择Model文件夹！</source>
        <translation>Choose the Model folder.</translation>
    </message>
    <message>
        <source>请选择测试文件！</source>
        <translation>Choose the test file.</translation>
    </message>
    <message>
        <source>请选择生成的文件保存路径！</source>
        <translation>Choose the folder for the generated files.</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>标志峰位为空或Test文件夹为空!</source>
        <translation>The marker peak position or the Test folder is empty.</translation>
    </message>
    <message>
        <source>半定量计算峰位范围错误!</source>
        <translation>The peak range of the semi-quantitative calculation is wrong.</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>半定量计算结果保存成功!</source>
        <translation>The semi-quantitative results were saved.</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failure</translation>
    </message>
    <message>
        <source>半定量计算结果保存失败!</source>
        <translation>The semi-quantitative results could not be saved.</translation>
    </message>
</context>
<context>
    <name>WindowSlopeHost</name>
    <message>
        <source>没有显微镜页面</source>
        <translation>There is no microscope page</translation>
    </message>
</context>
<context>
    <name>colorWidget</name>
    <message>
        <source>光谱名称:</source>
        <translation>Spectrum name:</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>|主波长:</source>
        <translation>|Dominant wavelength:</translation>
    </message>
    <message>
        <source>太阳光反射比:</source>
        <translation>Solar reflectance:</translation>
    </message>
    <message>
        <source>近红外反射比:</source>
        <translation>Near-infrared reflectance:</translation>
    </message>
    <message>
        <source>标准选择</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>标准观察者:</source>
        <translation>Standard observer:</translation>
    </message>
    <message>
        <source>测量光源:</source>
        <translation>Illuminant:</translation>
    </message>
</context>
<context>
    <name>setBtnItem</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
</context>
<context>
    <name>updateInterface</name>
    <message>
        <source>设备：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>导入文件</source>
        <translation>Import file</translation>
    </message>
    <message>
        <source>写入文件</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>导入完成</source>
        <translation>Import finished</translation>
    </message>
    <message>
        <source>无法打开参数文件</source>
        <translation>The parameter file cannot be opened</translation>
    </message>
    <message>
        <source>参数文件只有%1行，至少需要%2行</source>
        <translation>The parameter file has only %1 lines; at least %2 are needed</translation>
    </message>
    <message>
        <source>参数文件第%1行缺少“=”</source>
        <translation>Line %1 of the parameter file has no &quot;=&quot;</translation>
    </message>
    <message>
        <source>参数文件第%1行应有4个以“,”分隔的值</source>
        <translation>Line %1 of the parameter file must hold 4 values separated by &quot;,&quot;</translation>
    </message>
    <message>
        <source>参数文件第%1行的文本超过%2字节</source>
        <translation>The text of line %1 of the parameter file is longer than %2 bytes</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>请先导入文件</source>
        <translation>Import a file first</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>第%1页写入设备失败</source>
        <translation>Writing page %1 to the device failed</translation>
    </message>
    <message>
        <source>写入设备成功</source>
        <translation>Written to the device</translation>
    </message>
</context>
<context>
    <name>LibraryCategory</name>
    <message>
        <source>药品</source>
        <translation>Medicines</translation>
    </message>
    <message>
        <source>有机物</source>
        <translation>Organics</translation>
    </message>
    <message>
        <source>矿石</source>
        <translation>Minerals</translation>
    </message>
    <message>
        <source>珠宝</source>
        <translation>Jewellery</translation>
    </message>
    <message>
        <source>塑料</source>
        <translation>Plastics</translation>
    </message>
    <message>
        <source>爆炸物</source>
        <translation>Explosives</translation>
    </message>
    <message>
        <source>毒品</source>
        <translation>Drugs</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>是套接字，不是普通文件</source>
        <translation>is a socket, not a regular file</translation>
    </message>
    <message>
        <source>是设备，不是普通文件</source>
        <translation>is a device, not a regular file</translation>
    </message>
    <message>
        <source>是管道，不是普通文件</source>
        <translation>is a pipe, not a regular file</translation>
    </message>
    <message>
        <source>是文件夹，不是文件</source>
        <translation>is a folder, not a file</translation>
    </message>
</context>
<context>
    <name>Prompter</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WT3DPlotBase</name>
    <message>
        <source>wavelength(nm)</source>
        <translation>wavelength(nm)</translation>
    </message>
    <message>
        <source>intensity</source>
        <translation>intensity</translation>
    </message>
    <message>
        <source>time</source>
        <translation>time</translation>
    </message>
    <message>
        <source>order</source>
        <translation>order</translation>
    </message>
</context>
<context>
    <name>Waterfall</name>
    <message>
        <source>Pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Raman Shift(cm-1)</source>
        <translation>Raman Shift(cm-1)</translation>
    </message>
    <message>
        <source>Wave Number(cm-1)</source>
        <translation>Wave Number(cm-1)</translation>
    </message>
    <message>
        <source>Wavelength(nm)</source>
        <translation>Wavelength(nm)</translation>
    </message>
</context>
<context>
    <name>DialogCloseButton</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CameraRulerTicks</name>
    <message>
        <source>(单位：mm)</source>
        <translation>(unit: mm)</translation>
    </message>
</context>
<context>
    <name>FileFilter</name>
    <message>
        <source>所有文件</source>
        <translation>All Files</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text Files</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 File</translation>
    </message>
</context>
</TS>
