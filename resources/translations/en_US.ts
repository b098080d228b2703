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
