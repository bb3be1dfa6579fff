<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AbstractPlotter</name>
    <message>
        <source>Failed to write data to device.</source>
        <translation>向设备写入数据失败。</translation>
    </message>
    <message>
        <source>Finished!</source>
        <translation>完成!</translation>
    </message>
</context>
<context>
    <name>AbstractService</name>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
</context>
<context>
    <name>AutoNesterDialog</name>
    <message>
        <source>AutoNester</source>
        <translation>自动排料</translation>
    </message>
    <message>
        <source>Nesting</source>
        <translation>排料</translation>
    </message>
    <message>
        <source>Efficiency First</source>
        <translation>效率优先</translation>
    </message>
    <message>
        <source>Time First</source>
        <translation>时间优先</translation>
    </message>
    <message>
        <source>Time(s):</source>
        <translation>时间(秒):</translation>
    </message>
    <message>
        <source>Spacing(mm):</source>
        <translation>间距(mm):</translation>
    </message>
    <message>
        <source>Nesting Width:</source>
        <translation>排料宽度:</translation>
    </message>
    <message>
        <source>Unlimit</source>
        <translation>不限</translation>
    </message>
    <message>
        <source>Nesting Length(mm):</source>
        <translation>排料长度(mm):</translation>
    </message>
    <message>
        <source>Rotation(degree)</source>
        <translation>旋转(度)</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>任意</translation>
    </message>
    <message>
        <source>NOTE: Super nesting needs to refresh data first, Please click &quot;Refresh&quot; tool before click &quot;Start&quot;!</source>
        <translation>注意: 超级排料需要先刷新数据,请先点击“刷新”工具再点击“开始”!</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>No selected pieces!</source>
        <translation>没有选中的图形!</translation>
    </message>
    <message>
        <source>Connect time out...</source>
        <translation>连接超时...</translation>
    </message>
    <message>
        <source>Job submit failed. Check your network connections, and then try again.</source>
        <translation>任务提交失败。请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>The nesting result does not place every piece; nothing was moved.</source>
        <translation>排料结果未能放下所有图形,未做任何移动。</translation>
    </message>
    <message>
        <source>Stopping Auto Nester</source>
        <translation>正在停止自动排料</translation>
    </message>
</context>
<context>
    <name>BodyDownload</name>
    <message>
        <source>The server %1 did not answer for %2 s.</source>
        <translation>服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
</context>
<context>
    <name>CDlgAbout</name>
    <message>
        <source>Dravo</source>
        <translation>Dravo</translation>
    </message>
    <message>
        <source>technical support:</source>
        <translation>技术支持:</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Model Album</source>
        <translation>车型图册</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>长度:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高度:</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>绘图</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Align</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Data Center</source>
        <translation>数据中心</translation>
    </message>
    <message>
        <source>Design Center</source>
        <translation>设计中心</translation>
    </message>
    <message>
        <source>Tutorial</source>
        <translation>教程</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Network interruption or a problem loading the drawing, please contact customer service!</source>
        <translation>网络中断或图纸加载出错,请联系客服!</translation>
    </message>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Cutting</source>
        <translation>切割</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Fill Comment</source>
        <translation>填充注释</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Cancel Measure</source>
        <translation>取消测量</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Align Left Top</source>
        <translation>左上对齐</translation>
    </message>
    <message>
        <source>Left Top</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>3D Imaging System</source>
        <translation>3D成像系统</translation>
    </message>
    <message>
        <source>3D Imaging</source>
        <translation>3D成像</translation>
    </message>
    <message>
        <source>Vector Engine</source>
        <translation>矢量引擎</translation>
    </message>
    <message>
        <source>Separation Line</source>
        <translation>分离线</translation>
    </message>
    <message>
        <source>Print Image</source>
        <translation>打印图像</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>置底</translation>
    </message>
    <message>
        <source>Supper Nesting</source>
        <translation>超级排料</translation>
    </message>
    <message>
        <source>Super Nesting</source>
        <translation>超级排料</translation>
    </message>
    <message>
        <source>Del Feature</source>
        <translation>删除特征</translation>
    </message>
    <message>
        <source>Combine</source>
        <translation>组合</translation>
    </message>
    <message>
        <source>Ungroup</source>
        <translation>取消组合</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>拆分</translation>
    </message>
    <message>
        <source>Union</source>
        <translation>合并</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圆形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>AutoGroup</source>
        <translation>自动组合</translation>
    </message>
    <message>
        <source>Projection</source>
        <translation>投影</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>扩边</translation>
    </message>
    <message>
        <source>Inset Expansion</source>
        <translation>局部扩边</translation>
    </message>
    <message>
        <source>Move Point</source>
        <translation>移动节点</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>钢笔</translation>
    </message>
    <message>
        <source>Cropping</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Del Node</source>
        <translation>删除节点</translation>
    </message>
    <message>
        <source>Add Node</source>
        <translation>添加节点</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Polyline</source>
        <translation>折线</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
    <message>
        <source>Align Top</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Align Bottom</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Align Left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Align Right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Align Vertically</source>
        <translation>垂直居中</translation>
    </message>
    <message>
        <source>Align Horizontal</source>
        <translation>水平居中</translation>
    </message>
    <message>
        <source>Consistent Horizontal Spacing</source>
        <translation>水平间距相同</translation>
    </message>
    <message>
        <source>Consistent Vertical Spacing</source>
        <translation>垂直间距相同</translation>
    </message>
    <message>
        <source>Consistent Width</source>
        <translation>宽度相同</translation>
    </message>
    <message>
        <source>Consistent Height</source>
        <translation>高度相同</translation>
    </message>
    <message>
        <source>Consistent Size</source>
        <translation>大小相同</translation>
    </message>
    <message>
        <source>Show Rule</source>
        <translation>显示标尺</translation>
    </message>
    <message>
        <source>Show Grid</source>
        <translation>显示网格</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>加粗</translation>
    </message>
    <message>
        <source>Italics</source>
        <translation>倾斜</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Pictures are for reference only. Please verify with the actual vehicle</source>
        <translation>图片仅供参考,请以实车为准</translation>
    </message>
    <message>
        <source>Open File...</source>
        <translation>打开文件...</translation>
    </message>
    <message>
        <source>Close Document</source>
        <translation>关闭文档</translation>
    </message>
    <message>
        <source>Close All Document</source>
        <translation>关闭所有文档</translation>
    </message>
    <message>
        <source>Close Right Document</source>
        <translation>关闭右侧文档</translation>
    </message>
    <message>
        <source>Open directory</source>
        <translation>打开所在目录</translation>
    </message>
    <message>
        <source>Open with default program</source>
        <translation>用默认程序打开</translation>
    </message>
    <message>
        <source>Reload file</source>
        <translation>重新载入文件</translation>
    </message>
    <message>
        <source>Do you want to recover?</source>
        <translation>是否恢复?</translation>
    </message>
    <message>
        <source>These copies could not be restored; they are kept in %1:
%2</source>
        <translation>以下副本无法恢复,已保留在 %1:
%2</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>新文件</translation>
    </message>
    <message>
        <source>New File1</source>
        <translation>新文件1</translation>
    </message>
    <message>
        <source>The online nesting is still running, do you want to continue?</source>
        <translation>在线排料仍在运行,是否继续?</translation>
    </message>
    <message>
        <source>The drawing %1 has not been saved, do you want to continue?</source>
        <translation>图纸 %1 尚未保存,是否继续?</translation>
    </message>
    <message>
        <source>The file %1 could not be opened: %2</source>
        <translation>无法打开文件 %1: %2</translation>
    </message>
    <message>
        <source>svg(*.svg)</source>
        <translation>svg(*.svg)</translation>
    </message>
    <message>
        <source>%1 was not stored.</source>
        <translation>%1 未保存。</translation>
    </message>
    <message>
        <source>csv(*.csv)</source>
        <translation>csv(*.csv)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>not stored</source>
        <translation>未保存</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded.</source>
        <translation>
            <numerusform>已上传 %n 个文件。</numerusform>
        </translation>
    </message>
    <message>
        <source>Not uploaded:
%1</source>
        <translation>未上传:
%1</translation>
    </message>
    <message>
        <source>Downloading %1...</source>
        <translation>正在下载 %1...</translation>
    </message>
    <message>
        <source>The drawing %1 could not be read.</source>
        <translation>无法读取图纸 %1。</translation>
    </message>
    <message>
        <source>Downloading %1: %2 of %3 KB</source>
        <translation>正在下载 %1：%2 / %3 KB</translation>
    </message>
    <message>
        <source>Downloading %1: %2 KB</source>
        <translation>正在下载 %1：%2 KB</translation>
    </message>
    <message>
        <source>The file %1 was opened in part: %2</source>
        <translation>文件 %1 只打开了一部分：%2</translation>
    </message>
</context>
<context>
    <name>CMenuColor</name>
    <message>
        <source>transparent</source>
        <translation>透明</translation>
    </message>
    <message>
        <source>more color</source>
        <translation>更多颜色</translation>
    </message>
    <message>
        <source>gradual</source>
        <translation>渐变</translation>
    </message>
    <message>
        <source>pattern</source>
        <translation>图案</translation>
    </message>
</context>
<context>
    <name>CSVGDocument</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Some pieces has intersected!</source>
        <translation>有图形相交!</translation>
    </message>
    <message>
        <source>Waring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Invalid selection!</source>
        <translation>选择无效!</translation>
    </message>
</context>
<context>
    <name>CSVGDocumentReader</name>
    <message>
        <source>The drawing nests its elements more than %1 levels deep.</source>
        <translation>图纸的元素嵌套超过 %1 层。</translation>
    </message>
    <message>
        <source>No file name given.</source>
        <translation>没有给出文件名。</translation>
    </message>
    <message>
        <source>The file is too large to open (%1 bytes).</source>
        <translation>文件太大，无法打开（%1 字节）。</translation>
    </message>
    <message>
        <source>The file was not read whole: %1 of %2 bytes.</source>
        <translation>文件没有完整读取：只读到 %2 字节中的 %1 字节。</translation>
    </message>
</context>
<context>
    <name>CSVGView</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>No selected pieces!</source>
        <translation>没有选中的图形!</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Are you sure you want to empty all the pieces</source>
        <translation>确定要清空所有图形吗</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>precision</source>
        <translation>精度</translation>
    </message>
    <message>
        <source>Please enter a precision value</source>
        <translation>请输入精度值</translation>
    </message>
    <message>
        <source>Open File...</source>
        <translation>打开文件...</translation>
    </message>
    <message>
        <source>image (*.png *.jpg *.bmp);;All(*.*)</source>
        <translation>图片 (*.png *.jpg *.bmp);;所有文件(*.*)</translation>
    </message>
    <message>
        <source>The file is no picture that can be read.</source>
        <translation>该文件不是可读取的图片。</translation>
    </message>
    <message>
        <source>After generating the tear film line, the width is %1 mm. Do you want to continue?</source>
        <translation>生成撕膜线后宽度为 %1 mm,是否继续?</translation>
    </message>
    <message>
        <source>Note that the generated tear line is the actual cut line, which cannot be moved. Please do not move the graphics and overlap the tear line!</source>
        <translation>注意: 生成的撕膜线是实际切割线,不能移动。请勿移动图形,也不要让图形与撕膜线重叠!</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Please handle the miscellaneous pieces first!</source>
        <translation>请先处理零散图形!</translation>
    </message>
    <message>
        <source>No pieces to cut!</source>
        <translation>没有可切割的图形!</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation>无法保存文件 %1: %2</translation>
    </message>
    <message>
        <source>The file %1 could not be saved.</source>
        <translation>无法保存文件 %1。</translation>
    </message>
    <message>
        <source>The file %1 could not be opened: %2</source>
        <translation>无法打开文件 %1: %2</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
</context>
<context>
    <name>DevicePermission</name>
    <message>
        <source>no permission to open %1: see README, &quot;Connecting a cutter&quot;</source>
        <translation>无权打开 %1：请参阅 README 中的“Connecting a cutter”一节</translation>
    </message>
    <message>
        <source>no permission to open %1: see README, &quot;Connecting a cutter&quot; (your user must be in the dialout group)</source>
        <translation>无权打开 %1：请参阅 README 中的“Connecting a cutter”一节（您的用户必须属于 dialout 组）</translation>
    </message>
</context>
<context>
    <name>DialogProgress</name>
    <message>
        <source>Processing...</source>
        <translation>处理中...</translation>
    </message>
    <message>
        <source>Run Post-Plotting Hook</source>
        <translation>运行切割后处理</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Canceling......</source>
        <translation>正在取消......</translation>
    </message>
</context>
<context>
    <name>DialogSettings</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>用户 ID</translation>
    </message>
    <message>
        <source>Nesting Max Job</source>
        <translation>排料最大任务数</translation>
    </message>
    <message>
        <source>Nesting Server</source>
        <translation>排料服务器</translation>
    </message>
    <message>
        <source>Nesting Min Area</source>
        <translation>排料最小面积</translation>
    </message>
    <message>
        <source>AutoSave Interval</source>
        <translation>自动保存间隔</translation>
    </message>
    <message>
        <source>Bezier Flattening Threshold</source>
        <translation>贝塞尔曲线展平阈值</translation>
    </message>
    <message>
        <source>Line Width:</source>
        <translation>线宽:</translation>
    </message>
    <message>
        <source>Text Width:</source>
        <translation>文字宽度:</translation>
    </message>
    <message>
        <source>Zoom Limit</source>
        <translation>缩放上限</translation>
    </message>
    <message>
        <source>Plot End</source>
        <translation>切割结束位置</translation>
    </message>
    <message>
        <source>Plot Overlap</source>
        <translation>切割重叠</translation>
    </message>
    <message>
        <source>Left ToolBar Width</source>
        <translation>左侧工具栏宽度</translation>
    </message>
    <message>
        <source>Cut Interval</source>
        <translation>切割间隔</translation>
    </message>
    <message>
        <source>Cut-off Length</source>
        <translation>截断长度</translation>
    </message>
    <message>
        <source>Separation</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>ExtraPlotter</source>
        <translation>附加切割机</translation>
    </message>
    <message>
        <source>Clean Nesting Jobs</source>
        <translation>清除排料任务</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>HPGL</source>
        <translation>HPGL</translation>
    </message>
    <message>
        <source>Resolution X(dpi):</source>
        <translation>X 分辨率(dpi):</translation>
    </message>
    <message>
        <source>Resolution Y(dpi):</source>
        <translation>Y 分辨率(dpi):</translation>
    </message>
    <message>
        <source>Pen No.:</source>
        <translation>笔号:</translation>
    </message>
    <message>
        <source>Force:</source>
        <translation>压力:</translation>
    </message>
    <message>
        <source>Speed(cm/s or mm/s:)</source>
        <translation>速度(cm/s 或 mm/s):</translation>
    </message>
    <message>
        <source>Rotation(dgree, clockwise)</source>
        <translation>旋转(度, 顺时针)</translation>
    </message>
    <message>
        <source>Mirror X</source>
        <translation>X 镜像</translation>
    </message>
    <message>
        <source>Mirror Y</source>
        <translation>Y 镜像</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Over Cut Distance(mm):</source>
        <translation>过切距离(mm):</translation>
    </message>
    <message>
        <source>Tool(Knife) Offset Correction(mm):</source>
        <translation>刀具偏移补偿(mm):</translation>
    </message>
    <message>
        <source>Precut</source>
        <translation>预切</translation>
    </message>
    <message>
        <source>Curve Flattening:</source>
        <translation>曲线展平:</translation>
    </message>
    <message>
        <source>Auto Align</source>
        <translation>自动对齐</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Port: </source>
        <translation>端口: </translation>
    </message>
    <message>
        <source>Baud Rate: </source>
        <translation>波特率: </translation>
    </message>
    <message>
        <source>Parity: </source>
        <translation>校验位: </translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格</translation>
    </message>
    <message>
        <source>Bytesize: </source>
        <translation>数据位: </translation>
    </message>
    <message>
        <source>Stopbits: </source>
        <translation>停止位: </translation>
    </message>
    <message>
        <source>start code</source>
        <translation>起始码</translation>
    </message>
    <message>
        <source>end code</source>
        <translation>结束码</translation>
    </message>
    <message>
        <source>Buffer Size:</source>
        <translation>缓冲区大小:</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>延时:</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>Refresh List</source>
        <translation>刷新列表</translation>
    </message>
    <message>
        <source>&amp;XON/XOFF</source>
        <translation>&amp;XON/XOFF</translation>
    </message>
    <message>
        <source>RTS/CTS</source>
        <translation>RTS/CTS</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>无(&amp;N)</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小:</translation>
    </message>
    <message>
        <source>R</source>
        <translation>红</translation>
    </message>
    <message>
        <source>G</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>B</source>
        <translation>蓝</translation>
    </message>
    <message>
        <source>Application&apos;s Units</source>
        <translation>程序单位</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>厘米</translation>
    </message>
    <message>
        <source>Draw Alignment Grid</source>
        <translation>绘制对齐网格</translation>
    </message>
    <message>
        <source>Alignment Grid Size</source>
        <translation>对齐网格大小</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>图元</translation>
    </message>
    <message>
        <source>Create Cutout Boxes</source>
        <translation>创建切割框</translation>
    </message>
    <message>
        <source>Padding:</source>
        <translation>边距:</translation>
    </message>
    <message>
        <source>Path to hpgl_output.py</source>
        <translation>hpgl_output.py 的路径</translation>
    </message>
    <message>
        <source>Path to dxf_input.py</source>
        <translation>dxf_input.py 的路径</translation>
    </message>
    <message>
        <source>Cutter</source>
        <translation>切割机</translation>
    </message>
    <message>
        <source>Enable incremental serial output</source>
        <translation>启用串口增量输出</translation>
    </message>
    <message>
        <source>Cut Speed (mm/s)</source>
        <translation>切割速度 (mm/s)</translation>
    </message>
    <message>
        <source>Travel Speed (mm/s)</source>
        <translation>空走速度 (mm/s)</translation>
    </message>
    <message>
        <source>Device Width</source>
        <translation>设备宽度</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Reset All Settings</source>
        <translation>重置所有设置</translation>
    </message>
    <message>
        <source>Print All Settings</source>
        <translation>打印所有设置</translation>
    </message>
    <message>
        <source>Enable Finished-Plotting Hook</source>
        <translation>启用切割完成后的脚本</translation>
    </message>
    <message>
        <source>Script path</source>
        <translation>脚本路径</translation>
    </message>
    <message>
        <source>Units set by &quot;View-&gt;Units&quot;</source>
        <translation>单位由“视图-&gt;单位”设置</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation>厘米</translation>
    </message>
    <message>
        <source>[Error]</source>
        <translation>[错误]</translation>
    </message>
</context>
<context>
    <name>DlgCanvas</name>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Please enter the size as two numbers of at least 1: width*length</source>
        <translation>请输入两个不小于1的数作为尺寸: 宽*长</translation>
    </message>
    <message>
        <source>The maximum canvas size is</source>
        <translation>画布最大尺寸为</translation>
    </message>
</context>
<context>
    <name>DlgPlot</name>
    <message>
        <source>End Directly</source>
        <translation>直接结束</translation>
    </message>
    <message>
        <source>Forward 1cm</source>
        <translation>前进1cm</translation>
    </message>
    <message>
        <source>Automatically Cut-off</source>
        <translation>自动切断</translation>
    </message>
    <message>
        <source>No cutter of your account is attached to this computer.</source>
        <translation>此电脑未连接您账户的刻绘机。</translation>
    </message>
    <message>
        <source>The recommended overlap for &quot;%1&quot; is 1.3 mm</source>
        <translation>“%1”的建议重叠量为 1.3 mm</translation>
    </message>
    <message>
        <source>ETA: </source>
        <translation>预计剩余: </translation>
    </message>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>There is nothing to plot here.</source>
        <translation>这里没有可切割的内容。</translation>
    </message>
    <message>
        <source>Cannot write the temporary drawing.</source>
        <translation>无法写入临时图纸。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Cutting will be start, do you want to continue?</source>
        <translation>即将开始切割,是否继续?</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Please select a device.</source>
        <translation>请选择设备。</translation>
    </message>
    <message>
        <source>Can&apos;t open device!</source>
        <translation>无法打开设备!</translation>
    </message>
    <message>
        <source>Partition failed!</source>
        <translation>分段失败!</translation>
    </message>
    <message>
        <source>Plotting Progress</source>
        <translation>切割进度</translation>
    </message>
    <message>
        <source>Missing cutting data!</source>
        <translation>缺少切割数据!</translation>
    </message>
    <message>
        <source>Loading File Progress</source>
        <translation>文件加载进度</translation>
    </message>
    <message>
        <source>Data Transmission Failed</source>
        <translation>数据传输失败</translation>
    </message>
    <message>
        <source>Data Transmission Completed</source>
        <translation>数据传输完成</translation>
    </message>
</context>
<context>
    <name>DlgPosition</name>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DlgSizeExpand</name>
    <message>
        <source>Expand All</source>
        <translation>全部扩边</translation>
    </message>
</context>
<context>
    <name>ExtLoadFile</name>
    <message>
        <source>File type not recognized.</source>
        <translation>无法识别的文件类型。</translation>
    </message>
    <message>
        <source>Conversion failed.</source>
        <translation>转换失败。</translation>
    </message>
    <message>
        <source>Finished parsing file.</source>
        <translation>文件解析完成。</translation>
    </message>
    <message>
        <source>Input buffer empty.</source>
        <translation>输入缓冲区为空。</translation>
    </message>
</context>
<context>
    <name>FileErrorText</name>
    <message>
        <source>The file or its folder does not exist.</source>
        <translation>文件或其所在文件夹不存在。</translation>
    </message>
    <message>
        <source>You have no permission for this file or its folder.</source>
        <translation>您没有此文件或其所在文件夹的权限。</translation>
    </message>
    <message>
        <source>This is a folder, not a file.</source>
        <translation>这是一个文件夹，不是文件。</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>磁盘已满。</translation>
    </message>
    <message>
        <source>The file is larger than the disk allows.</source>
        <translation>文件超过了磁盘允许的大小。</translation>
    </message>
    <message>
        <source>The disk can only be read.</source>
        <translation>磁盘为只读。</translation>
    </message>
    <message>
        <source>The disk could not be read or written (input/output error).</source>
        <translation>无法读写磁盘（输入/输出错误）。</translation>
    </message>
    <message>
        <source>System error: %1</source>
        <translation>系统错误：%1</translation>
    </message>
</context>
<context>
    <name>FileUpload</name>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>csv(*.csv)</source>
        <translation>csv(*.csv)</translation>
    </message>
</context>
<context>
    <name>Gradient</name>
    <message>
        <source>渐变色填充</source>
        <translation>渐变色填充</translation>
    </message>
    <message>
        <source>从模板选择</source>
        <translation>从模板选择</translation>
    </message>
    <message>
        <source>填充方向选择</source>
        <translation>填充方向选择</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>渐变调整</source>
        <translation>渐变调整</translation>
    </message>
    <message>
        <source>左键单击增加/右键单击三角形删除</source>
        <translation>左键单击增加/右键单击三角形删除</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>颜色选择</source>
        <translation>颜色选择</translation>
    </message>
    <message>
        <source>透明度</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>HttpRequest</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
</context>
<context>
    <name>ImageFile</name>
    <message>
        <source>The picture cannot be read: %1</source>
        <translation>无法读取图片: %1</translation>
    </message>
    <message>
        <source>The picture is too large (%1 x %2 pixels).</source>
        <translation>图片过大(%1 x %2 像素)。</translation>
    </message>
    <message>
        <source>The picture is empty.</source>
        <translation>图片为空。</translation>
    </message>
</context>
<context>
    <name>ImagePerspectiveDialog</name>
    <message>
        <source>The straightened picture would be %1 x %2 pixels; the limit is %3 pixels.</source>
        <translation>矫正后的图片将为 %1 x %2 像素,上限为 %3 像素。</translation>
    </message>
    <message>
        <source>The service answered no picture.</source>
        <translation>服务未返回图片。</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>无法读取 %1。</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <source>The picture cannot be written: %1</source>
        <translation>无法写入图片: %1</translation>
    </message>
</context>
<context>
    <name>ImageTrace</name>
    <message>
        <source>The tracing failed (out of memory).</source>
        <translation>描图失败(内存不足)。</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>Previous</source>
        <translation>上一张</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一张</translation>
    </message>
    <message>
        <source>Image Not Found</source>
        <translation>未找到图片</translation>
    </message>
</context>
<context>
    <name>ImageWidget</name>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>MimakiPlotter</name>
    <message>
        <source>Device is already done Open!</source>
        <translation>设备已经打开!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>Nubex::Placement::NestKitDialog</name>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Nesting</source>
        <translation>排料</translation>
    </message>
    <message>
        <source>Time(s):</source>
        <translation>时间(秒):</translation>
    </message>
    <message>
        <source>Spacing(mm):</source>
        <translation>间距(mm):</translation>
    </message>
    <message>
        <source>Nesting Width:</source>
        <translation>排料宽度:</translation>
    </message>
    <message>
        <source>Rotation(degree)</source>
        <translation>旋转(度)</translation>
    </message>
    <message>
        <source>Time Remaining:</source>
        <translation>剩余时间:</translation>
    </message>
    <message>
        <source>Achieved Efficiency:</source>
        <translation>已达利用率:</translation>
    </message>
    <message>
        <source>NOTE: Auto nesting needs to refresh data first, Please click &quot;Refresh&quot; tool before click &quot;Start&quot;!</source>
        <translation>注意: 自动排料需要先刷新数据,请先点击“刷新”工具再点击“开始”!</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Time Remaining</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <source>Hr</source>
        <translation>时</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>分</translation>
    </message>
    <message>
        <source>Sec</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Failed to start automatic placement.</source>
        <translation>无法启动自动排料。</translation>
    </message>
    <message>
        <source>Please check if any piece are too large</source>
        <translation>请检查是否有图形过大</translation>
    </message>
    <message>
        <source>Combined Efficiency</source>
        <translation>综合利用率</translation>
    </message>
    <message>
        <source>Achieved Efficiency</source>
        <translation>已达利用率</translation>
    </message>
    <message>
        <source>Stopping AutoMarker</source>
        <translation>正在停止自动排料</translation>
    </message>
</context>
<context>
    <name>OSSUploader</name>
    <message>
        <source>An upload is already running.</source>
        <translation>已有上传在进行。</translation>
    </message>
    <message>
        <source>Upload options have been set. Files: %1</source>
        <translation>上传选项已设置。文件数: %1</translation>
    </message>
    <message>
        <source>File list is empty.</source>
        <translation>文件列表为空。</translation>
    </message>
    <message>
        <source>No valid files to upload.</source>
        <translation>没有可上传的有效文件。</translation>
    </message>
    <message>
        <source>Preparing to upload %1 files, total size: %2</source>
        <translation>准备上传 %1 个文件,总大小: %2</translation>
    </message>
    <message>
        <source>Starting upload of file %1/%2: %3</source>
        <translation>开始上传文件 %1/%2: %3</translation>
    </message>
    <message>
        <source>Obtaining signature for file: %1</source>
        <translation>正在获取文件签名: %1</translation>
    </message>
    <message>
        <source>Failed to obtain signature:</source>
        <translation>获取签名失败:</translation>
    </message>
    <message>
        <source>Signature data parsing failed.</source>
        <translation>签名数据解析失败。</translation>
    </message>
    <message>
        <source>Signature data is incomplete.</source>
        <translation>签名数据不完整。</translation>
    </message>
    <message>
        <source>Signature obtained successfully.</source>
        <translation>签名获取成功。</translation>
    </message>
    <message>
        <source>Signature obtained, starting file upload...</source>
        <translation>已获取签名,开始上传文件...</translation>
    </message>
    <message>
        <source>Unable to open file: </source>
        <translation>无法打开文件: </translation>
    </message>
    <message>
        <source>Uploading file %1/%2</source>
        <translation>正在上传文件 %1/%2</translation>
    </message>
    <message>
        <source>File %1/%2: %3% uploaded</source>
        <translation>文件 %1/%2: 已上传 %3%</translation>
    </message>
    <message>
        <source>Upload failed: </source>
        <translation>上传失败: </translation>
    </message>
    <message>
        <source>Upload failed with status code: %1</source>
        <translation>上传失败,状态码: %1</translation>
    </message>
    <message>
        <source>Upload successful</source>
        <translation>上传成功</translation>
    </message>
    <message>
        <source>%1 Trying again (attempt %2 of %3)</source>
        <translation>%1 正在重试(第 %2 次,共 %3 次)</translation>
    </message>
    <message>
        <source>Upload completed. Successful: %1, Failed: %2</source>
        <translation>上传完成。成功: %1,失败: %2</translation>
    </message>
    <message>
        <source>Connection closed</source>
        <translation>连接已关闭</translation>
    </message>
    <message>
        <source>The signature server %1 did not answer for %2 s.</source>
        <translation>签名服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
    <message>
        <source>The storage %1 did not answer for %2 s.</source>
        <translation>存储服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
</context>
<context>
    <name>OnlineNesterDialog</name>
    <message>
        <source>Super Nesting</source>
        <translation>超级排料</translation>
    </message>
    <message>
        <source>Work Name</source>
        <translation>任务名称</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Estimated Start</source>
        <translation>预计开始</translation>
    </message>
    <message>
        <source>Estimated Completed</source>
        <translation>预计完成</translation>
    </message>
    <message>
        <source>Efficiency(%)</source>
        <translation>利用率(%)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>置顶</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>置底</translation>
    </message>
    <message>
        <source>Pickup</source>
        <translation>取回</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Connect time out...</source>
        <translation>连接超时...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Super Nesting is running! Please wait for the current task to complete before resubmitting the task.</source>
        <translation>超级排料正在运行!请等当前任务完成后再提交。</translation>
    </message>
    <message>
        <source>Job submit failed. Check your network connections, and then try again.</source>
        <translation>任务提交失败。请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>Image contains noise.Please clean and retry!</source>
        <translation>图像含有杂点,请清理后重试!</translation>
    </message>
    <message>
        <source>Image exceeds supr nesting bounds.Please adjust settings!</source>
        <translation>图像超出超级排料范围,请调整设置!</translation>
    </message>
    <message>
        <source>Super nesting service error. Please contact support!</source>
        <translation>超级排料服务出错,请联系技术支持!</translation>
    </message>
    <message>
        <source>Error Code</source>
        <translation>错误码</translation>
    </message>
    <message>
        <source>Error(s) in input data</source>
        <translation>输入数据有误</translation>
    </message>
    <message>
        <source>The Super Nesting is running and cannot be closed. Please wait for the completion of supper nesting!</source>
        <translation>超级排料正在运行,无法关闭。请等待超级排料完成!</translation>
    </message>
    <message>
        <source>Cancel the job and close?</source>
        <translation>取消任务并关闭?</translation>
    </message>
</context>
<context>
    <name>OpenCVTrace</name>
    <message>
        <source>The area needs four corners.</source>
        <translation>区域需要四个角点。</translation>
    </message>
    <message>
        <source>Two corners of the area lie on each other.</source>
        <translation>区域有两个角点重合。</translation>
    </message>
    <message>
        <source>Three corners of the area lie on a line.</source>
        <translation>区域有三个角点在一条直线上。</translation>
    </message>
    <message>
        <source>The straightened picture would be %1 x %2 pixels.</source>
        <translation>矫正后的图片将为 %1 x %2 像素。</translation>
    </message>
    <message>
        <source>The straightened picture cannot be written.</source>
        <translation>无法写入矫正后的图片。</translation>
    </message>
</context>
<context>
    <name>OpenMyshareClass</name>
    <message>
        <source>OpenMyshare</source>
        <translation>打开分享</translation>
    </message>
    <message>
        <source>Please enter the share code</source>
        <translation>请输入分享码</translation>
    </message>
    <message>
        <source>Share Code</source>
        <translation>分享码</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Share code or password cannot be empty~</source>
        <translation>分享码或密码不能为空~</translation>
    </message>
    <message>
        <source>Network interruption or a problem loading the drawing, please contact customer service!</source>
        <translation>网络中断或图纸加载出错,请联系客服!</translation>
    </message>
    <message>
        <source>No record found~</source>
        <translation>未找到记录~</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The picture cannot be copied to %1.</source>
        <translation>无法将图片复制到 %1。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>This program requires Windows 10 or greater.</source>
        <translation>本程序需要 Windows 10 或更高版本。</translation>
    </message>
    <message>
        <source>Application is running!</source>
        <translation>程序已在运行!</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
</context>
<context>
    <name>SVGApplication</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>SafeFileWrite</name>
    <message>
        <source>The file could not be written whole.</source>
        <translation>文件没有完整写入。</translation>
    </message>
</context>
<context>
    <name>SaveFileClass</name>
    <message>
        <source>SaveFile</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Please input file name</source>
        <translation>请输入文件名</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Overwrite Existing File</source>
        <translation>覆盖已有文件</translation>
    </message>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The file name cannot be empty.</source>
        <translation>文件名不能为空。</translation>
    </message>
    <message>
        <source>Your account has no cloud storage for designs (storage area %1).</source>
        <translation>您的账户没有设计云存储(存储区 %1)。</translation>
    </message>
    <message>
        <source>The storage did not keep %1.</source>
        <translation>存储未保存 %1。</translation>
    </message>
    <message>
        <source>%1 could not be uploaded: %2</source>
        <translation>%1 上传失败: %2</translation>
    </message>
    <message>
        <source>The design could not be registered.</source>
        <translation>设计登记失败。</translation>
    </message>
    <message>
        <source>The design could not be registered: %1</source>
        <translation>设计登记失败: %1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Submitted successfully</source>
        <translation>提交成功</translation>
    </message>
    <message>
        <source>Your saved designs could not be listed.</source>
        <translation>无法列出您保存的设计。</translation>
    </message>
    <message>
        <source>The server %1 did not answer for %2 s.</source>
        <translation>服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
    <message>
        <source>Your saved designs could not be listed: %1</source>
        <translation>无法列出您保存的设计：%1</translation>
    </message>
    <message>
        <source>The storage %1 did not answer for %2 s.</source>
        <translation>存储服务器 %1 在 %2 秒内没有应答。</translation>
    </message>
    <message>
        <source>The design was saved, but the earlier one of the same name could not be removed: %1</source>
        <translation>设计已保存，但无法删除之前的同名设计：%1</translation>
    </message>
</context>
<context>
    <name>UIAbout</name>
    <message>
        <source>关于</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>UICanvas</name>
    <message>
        <source>Canvas Setting</source>
        <translation>画布设置</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>单位:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>width*length</source>
        <translation>宽*长</translation>
    </message>
</context>
<context>
    <name>UICustomPosition</name>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>UICut</name>
    <message>
        <source>Tips:Cut Area as A Percentage Of Canvas %1%</source>
        <translation>提示: 切割面积占画布的 %1%</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>切割</translation>
    </message>
    <message>
        <source>You will cut the following drawings, please verify the drawing information</source>
        <translation>您将切割以下图纸,请核对图纸信息</translation>
    </message>
    <message>
        <source>Consumption Area(㎡)</source>
        <translation>消耗面积(㎡)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Cutter Selection</source>
        <translation>刻绘机选择</translation>
    </message>
    <message>
        <source>End Position</source>
        <translation>结束位置</translation>
    </message>
    <message>
        <source>NOTE: Different machines correspond to different models, please do not choose wrong! If you don&apos;t understand, please contact customer service!</source>
        <translation>注意: 不同机器对应不同型号,请勿选错!如有疑问,请联系客服!</translation>
    </message>
    <message>
        <source>Segmented Cutting</source>
        <translation>分段切割</translation>
    </message>
    <message>
        <source>Frame Length:</source>
        <translation>分段长度:</translation>
    </message>
    <message>
        <source>Overlap:</source>
        <translation>重叠:</translation>
    </message>
    <message>
        <source>Split Cutting</source>
        <translation>拆分切割</translation>
    </message>
    <message>
        <source>Start Segmentation</source>
        <translation>开始分段</translation>
    </message>
    <message>
        <source>End Segmentation</source>
        <translation>结束分段</translation>
    </message>
    <message>
        <source>Window Membrane Cutting</source>
        <translation>窗膜切割</translation>
    </message>
    <message>
        <source>Dash Length:</source>
        <translation>虚线长度:</translation>
    </message>
    <message>
        <source>Gap Length:</source>
        <translation>间隔长度:</translation>
    </message>
    <message>
        <source>Status label created.</source>
        <translation>状态标签已创建。</translation>
    </message>
    <message>
        <source>ETA: NA</source>
        <translation>预计剩余: 无</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Warning: If something&apos;s not working right, don&apos;t keep clicking—just contact support!</source>
        <translation>警告: 如有异常,请勿反复点击,直接联系技术支持!</translation>
    </message>
</context>
<context>
    <name>UIPattern</name>
    <message>
        <source>网纹填充</source>
        <translation>网纹填充</translation>
    </message>
    <message>
        <source>预览区</source>
        <translation>预览区</translation>
    </message>
    <message>
        <source>填充图案选择</source>
        <translation>填充图案选择</translation>
    </message>
    <message>
        <source>网纹颜色</source>
        <translation>网纹颜色</translation>
    </message>
    <message>
        <source>前景色:</source>
        <translation>前景色:</translation>
    </message>
    <message>
        <source>背景色:</source>
        <translation>背景色:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>UIPerspective</name>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>精细</translation>
    </message>
    <message>
        <source>Hyper Fine</source>
        <translation>超精细</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Auto RemoveBG</source>
        <translation>自动去背景</translation>
    </message>
    <message>
        <source>Main color Reversal</source>
        <translation>主色反转</translation>
    </message>
    <message>
        <source>Image Perpective</source>
        <translation>图像透视矫正</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Warring</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>UISizeExpand</name>
    <message>
        <source>Outward</source>
        <translation>向外</translation>
    </message>
    <message>
        <source>Inward</source>
        <translation>向内</translation>
    </message>
    <message>
        <source>2mm</source>
        <translation>2mm</translation>
    </message>
    <message>
        <source>3mm</source>
        <translation>3mm</translation>
    </message>
    <message>
        <source>5mm</source>
        <translation>5mm</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
</context>
<context>
    <name>UISizeModify</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>原始尺寸</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Result Size</source>
        <translation>结果尺寸</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Uniform Aspect Ratio</source>
        <translation>等比缩放</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>UIText</name>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>文字:</translation>
    </message>
    <message>
        <source>Please input the text to create</source>
        <translation>请输入要创建的文字</translation>
    </message>
    <message>
        <source>Font Family:</source>
        <translation>字体:</translation>
    </message>
    <message>
        <source>Letter Size:</source>
        <translation>字号:</translation>
    </message>
    <message>
        <source>Spacing:</source>
        <translation>间距:</translation>
    </message>
    <message>
        <source>Position X:</source>
        <translation>位置 X:</translation>
    </message>
    <message>
        <source>Position Y:</source>
        <translation>位置 Y:</translation>
    </message>
    <message>
        <source>Get Position</source>
        <translation>获取位置</translation>
    </message>
</context>
<context>
    <name>Vennor</name>
    <message>
        <source>Invalid Operation</source>
        <translation>无效操作</translation>
    </message>
</context>
<context>
    <name>XmlWellFormedness</name>
    <message>
        <source>a zero byte</source>
        <translation>一个零字节</translation>
    </message>
    <message>
        <source>text outside the svg element</source>
        <translation>svg 元素之外的文字</translation>
    </message>
    <message>
        <source>a processing instruction left open</source>
        <translation>未结束的处理指令</translation>
    </message>
    <message>
        <source>a comment left open</source>
        <translation>未结束的注释</translation>
    </message>
    <message>
        <source>a character data section outside the svg element</source>
        <translation>svg 元素之外的字符数据段</translation>
    </message>
    <message>
        <source>a character data section left open</source>
        <translation>未结束的字符数据段</translation>
    </message>
    <message>
        <source>a document type after the svg element</source>
        <translation>svg 元素之后的文档类型声明</translation>
    </message>
    <message>
        <source>a document type left open</source>
        <translation>未结束的文档类型声明</translation>
    </message>
    <message>
        <source>markup that is no comment, section or document type</source>
        <translation>既不是注释、数据段也不是文档类型的标记</translation>
    </message>
    <message>
        <source>the file ends inside the element &lt;%1&gt; opened at line %2</source>
        <translation>文件在第 %2 行打开的元素 &lt;%1&gt; 内结束</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>文件为空</translation>
    </message>
    <message>
        <source>no svg element</source>
        <translation>没有 svg 元素</translation>
    </message>
    <message>
        <source>the file ends inside an end tag</source>
        <translation>文件在结束标签内结束</translation>
    </message>
    <message>
        <source>an end tag that is not closed by &quot;&gt;&quot;</source>
        <translation>结束标签没有以“&gt;”结束</translation>
    </message>
    <message>
        <source>the end tag &lt;/%1&gt; closes no element</source>
        <translation>结束标签 &lt;/%1&gt; 没有对应的元素</translation>
    </message>
    <message>
        <source>the end tag &lt;/%1&gt; does not close the element &lt;%2&gt; opened at line %3</source>
        <translation>结束标签 &lt;/%1&gt; 与第 %3 行打开的元素 &lt;%2&gt; 不对应</translation>
    </message>
    <message>
        <source>the file ends inside a tag</source>
        <translation>文件在标签内结束</translation>
    </message>
    <message>
        <source>a &quot;&lt;&quot; that starts no tag</source>
        <translation>一个不开始任何标签的“&lt;”</translation>
    </message>
    <message>
        <source>a second element after the svg element</source>
        <translation>svg 元素之后的第二个元素</translation>
    </message>
    <message>
        <source>the file&apos;s first element is &lt;%1&gt;, not &lt;svg&gt;</source>
        <translation>文件的第一个元素是 &lt;%1&gt;，而不是 &lt;svg&gt;</translation>
    </message>
    <message>
        <source>the file ends inside the tag &lt;%1&gt;</source>
        <translation>文件在标签 &lt;%1&gt; 内结束</translation>
    </message>
    <message>
        <source>elements nested more than %1 levels deep</source>
        <translation>元素嵌套超过 %1 层</translation>
    </message>
    <message>
        <source>a &quot;/&quot; inside the tag &lt;%1&gt;</source>
        <translation>标签 &lt;%1&gt; 内的“/”</translation>
    </message>
    <message>
        <source>a malformed attribute in the tag &lt;%1&gt;</source>
        <translation>标签 &lt;%1&gt; 中格式错误的属性</translation>
    </message>
    <message>
        <source>an attribute without a value in the tag &lt;%1&gt;</source>
        <translation>标签 &lt;%1&gt; 中没有值的属性</translation>
    </message>
    <message>
        <source>an attribute value without quotes in the tag &lt;%1&gt;</source>
        <translation>标签 &lt;%1&gt; 中没有引号的属性值</translation>
    </message>
    <message>
        <source>the file ends inside an attribute value of the tag &lt;%1&gt;</source>
        <translation>文件在标签 &lt;%1&gt; 的属性值内结束</translation>
    </message>
    <message>
        <source>a &quot;&lt;&quot; inside an attribute value of the tag &lt;%1&gt;</source>
        <translation>标签 &lt;%1&gt; 的属性值中含有“&lt;”</translation>
    </message>
    <message>
        <source>The file is no well-formed drawing: %1 (line %2, column %3).</source>
        <translation>该文件不是格式正确的图纸：%1（第 %2 行，第 %3 列）。</translation>
    </message>
    <message>
        <source>UTF-16 text of an odd number of bytes</source>
        <translation>字节数为奇数的 UTF-16 文本</translation>
    </message>
    <message>
        <source>UTF-16 text with a lone surrogate</source>
        <translation>含有孤立代理项的 UTF-16 文本</translation>
    </message>
</context>
<context>
    <name>ZtMessageBox</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
