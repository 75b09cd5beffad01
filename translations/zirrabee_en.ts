<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ErrorHandler</name>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>An unexpected error occurred</source>
        <translation>An unexpected error occurred</translation>
    </message>
    <message>
        <source>Zirrabee儿歌大全</source>
        <translation>Zirrabee Kids&apos; Songs</translation>
    </message>
</context>
<context>
    <name>FamilyRoutes</name>
    <message>
        <source>这个动画不在家长允许的分类里，不能播放</source>
        <translation>This cartoon is not in a category your parents allow, so it cannot be played</translation>
    </message>
    <message>
        <source>家长关掉了查询，现在不能查询</source>
        <translation>Your parents have turned off search, so you cannot search right now</translation>
    </message>
    <message>
        <source>家长只允许打开本网站的网页，不能打开这个地址</source>
        <translation>Your parents only allow pages of this site, so this address cannot be opened</translation>
    </message>
    <message>
        <source>家长只允许打开本网站的网页，不能打开 %1 的网页</source>
        <translation>Your parents only allow pages of this site, so pages of %1 cannot be opened</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>This system cannot convert text to or from GBK, the encoding of the history file.</source>
        <translation>This system cannot convert text to or from GBK, the encoding of the history file.</translation>
    </message>
    <message>
        <source>Cannot write file</source>
        <translation>Cannot write file</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Cannot open file</translation>
    </message>
    <message>
        <source>Cannot read file</source>
        <translation>Cannot read file</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Cannot create file</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>已播列表现在读不出来,这次先不显示。文件不会被改动,关闭时会把这次看过的节目加在它后面。</source>
        <translation>The watched list cannot be read right now, so it is not shown this time. The file will not be changed; when you close the program, what you watched this time is added to the end of it.</translation>
    </message>
    <message>
        <source>已播列表还是读不出来,这次看过的节目还没有保存,文件也没有改动。请过一会儿再关闭。</source>
        <translation>The watched list still cannot be read. What you watched this time has not been saved yet, and the file has not been changed. Please try closing again in a little while.</translation>
    </message>
</context>
<context>
    <name>KeptAnswersLookup</name>
    <message>
        <source>现在连不上节目单，这个节目以前没有打开过，连上网以后再看吧</source>
        <translation>The programme list cannot be reached right now and this title has not been opened before. Try again once you are back online</translation>
    </message>
    <message>
        <source>现在连不上节目单，这个分类以前没有打开过，连上网以后再看吧</source>
        <translation>The programme list cannot be reached right now and this category has not been opened before. Try again once you are back online</translation>
    </message>
    <message>
        <source>现在连不上节目单，不知道这个节目在哪个分类里，连上网以后再看吧</source>
        <translation>The programme list cannot be reached right now, so we don&apos;t know which category this title is in. Try again once you are back online</translation>
    </message>
    <message>
        <source>现在连不上节目单，连上网以后再试吧</source>
        <translation>The programme list cannot be reached right now. Try again once you are back online</translation>
    </message>
</context>
<context>
    <name>KeptMarks</name>
    <message>
        <source>现在连不上网站，这个动画还没有存到这台电脑上，连上网以后再看吧</source>
        <translation>The site cannot be reached right now and this cartoon has not been saved on this computer yet. Watch it once you are back online</translation>
    </message>
</context>
<context>
    <name>LocalStore</name>
    <message>
        <source>从现在起改动的音量、连续播放和播放位置只到程序关闭为止,关闭后不会记住。</source>
        <translation> From now on, changes to the volume, continuous play and play positions last only until the program closes; they will not be remembered after that.</translation>
    </message>
    <message>
        <source>设置和播放位置没能保存。</source>
        <translation>The settings and play positions could not be saved.</translation>
    </message>
    <message>
        <source>设置和播放位置读不出来。</source>
        <translation>The settings and play positions could not be read.</translation>
    </message>
    <message>
        <source>记录设置和播放位置的文件坏了,已经改名为“%1”留在原处。以前记下的音量、连续播放和播放位置没有了。</source>
        <translation>The file that keeps the settings and play positions was damaged; it has been renamed to “%1” and left where it was. The volume, continuous play and play positions saved before are gone.</translation>
    </message>
    <message>
        <source>记录设置和播放位置的文件“%1”打不开,这次改动的音量、连续播放和播放位置关闭后不会记住。
%2</source>
        <translation>The file that keeps the settings and play positions, “%1”, cannot be opened. Changes to the volume, continuous play and play positions made this time will not be remembered after closing.
%2</translation>
    </message>
    <message>
        <source>设置和播放位置没能从“%1”读出来。</source>
        <translation>The settings and play positions could not be read from “%1”.</translation>
    </message>
    <message>
        <source>设置和播放位置没能保存到“%1”。</source>
        <translation>The settings and play positions could not be saved to “%1”.</translation>
    </message>
</context>
<context>
    <name>MovieStore</name>
    <message>
        <source>动画没能存到这台电脑上:%1
%2</source>
        <translation>The cartoon could not be saved on this computer: %1
%2</translation>
    </message>
</context>
<context>
    <name>OfflinePage</name>
    <message>
        <source>现在连不上网站</source>
        <translation>The site cannot be reached right now</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>看播放列表里的动画</source>
        <translation>Watch cartoons from the playlist</translation>
    </message>
</context>
<context>
    <name>ParentPin</name>
    <message>
        <source>家长密码要用4到8位数字</source>
        <translation>The parents&apos; PIN must be 4 to 8 digits</translation>
    </message>
</context>
<context>
    <name>PinPrompt</name>
    <message>
        <source>密码要是4到8位数字。</source>
        <translation>The PIN must be 4 to 8 digits.</translation>
    </message>
    <message>
        <source>家长密码</source>
        <translation>Parents&apos; PIN</translation>
    </message>
    <message>
        <source>请设置家长密码：4到8位数字，输入两次。</source>
        <translation>Please choose a parents&apos; PIN: 4 to 8 digits, entered twice.</translation>
    </message>
    <message>
        <source>请输入家长密码。</source>
        <translation>Please enter the parents&apos; PIN.</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New PIN</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>PIN</translation>
    </message>
    <message>
        <source>再输一次</source>
        <translation>Enter it again</translation>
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
        <source>两次输入的密码不一样，请再输一次。</source>
        <translation>The two PINs are not the same. Please try again.</translation>
    </message>
    <message>
        <source>密码不对，请再试一次。</source>
        <translation>That PIN is not right. Please try again.</translation>
    </message>
    <message numerus="yes">
        <source>输错太多次了，请 %n 秒后再试。</source>
        <translation>
            <numerusform>Too many wrong tries. Please try again in %n second.</numerusform>
            <numerusform>Too many wrong tries. Please try again in %n seconds.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlayGuard</name>
    <message>
        <source>还有一分钟</source>
        <translation>One minute left</translation>
    </message>
    <message>
        <source>现在是休息时间</source>
        <translation>It&apos;s bedtime now</translation>
    </message>
    <message>
        <source>今天的动画时间到了</source>
        <translation>That&apos;s all the cartoon time for today</translation>
    </message>
    <message>
        <source>还有一分钟，今天的动画时间就到了</source>
        <translation>One minute left of today&apos;s cartoon time</translation>
    </message>
</context>
<context>
    <name>PositionBar</name>
    <message>
        <source>帧 %1 / %2</source>
        <translation>Frame %1 / %2</translation>
    </message>
    <message>
        <source>这个动画是 ActionScript 3 动画,无法定位</source>
        <translation>This is an ActionScript 3 cartoon, so you cannot jump to a place in it</translation>
    </message>
    <message>
        <source>这个动画只有一帧</source>
        <translation>This cartoon has only one frame</translation>
    </message>
    <message>
        <source>这个动画无法定位</source>
        <translation>You cannot jump to a place in this cartoon</translation>
    </message>
    <message>
        <source>播放进度</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>ResumeBar</name>
    <message>
        <source>从上次的地方继续播放 ·</source>
        <translation>Carrying on from where you stopped ·</translation>
    </message>
    <message>
        <source>从头播放</source>
        <translation>Start from the beginning</translation>
    </message>
</context>
<context>
    <name>RuffleMovie</name>
    <message>
        <source>存在这台电脑上的这个动画坏了，连上网以后会重新下载。</source>
        <translation>The copy of this cartoon saved on this computer is damaged; it will be downloaded again once you are online.</translation>
    </message>
    <message>
        <source>现在连不上网站，这个动画还没有存到这台电脑上。</source>
        <translation>The site cannot be reached right now and this cartoon has not been saved on this computer yet.</translation>
    </message>
    <message>
        <source>这个动画无法播放。</source>
        <translation>This cartoon cannot be played.</translation>
    </message>
    <message>
        <source>这个动画无法载入。</source>
        <translation>This cartoon cannot be loaded.</translation>
    </message>
    <message>
        <source>动画播放器无法启动。</source>
        <translation>The cartoon player cannot start.</translation>
    </message>
    <message>
        <source>找不到动画播放器 Ruffle:%1</source>
        <translation>The cartoon player Ruffle cannot be found: %1</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Zirrabee儿歌大全已经打开了,可是没有回应。请关掉它以后再打开。</source>
        <translation>Zirrabee Kids&apos; Songs is already open but is not responding. Please close it and then open it again.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Zirrabee儿歌网</source>
        <translation>Zirrabee Kids&apos; Songs</translation>
    </message>
</context>
<context>
    <name>TitleStore</name>
    <message>
        <source>Unable to insert a line</source>
        <translation>Unable to insert a line</translation>
    </message>
</context>
<context>
    <name>Tmainform</name>
    <message>
        <source>Zirrabee儿歌大全  V2.5.6 家庭欢乐版           Zirrabee儿歌网荣誉出品(www.zirrabee.cn)</source>
        <translation>Zirrabee Kids&apos; Songs  V2.5.6 Family Fun Edition           Proudly brought to you by Zirrabee Kids&apos; Songs (www.zirrabee.cn)</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>在线资源</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>已播列表</source>
        <translation>Watched</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>家长设置</source>
        <translation>Parents&apos; settings</translation>
    </message>
    <message>
        <source>点击网页,也可以直接播放</source>
        <translation>Or play from the web page</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>现在连不上网站，打开过的节目和分类照样可以播放</source>
        <translation>The site cannot be reached right now; titles and categories opened before can still be played</translation>
    </message>
    <message>
        <source>显示详情</source>
        <translation>Show details</translation>
    </message>
    <message>
        <source>直接播放</source>
        <translation>Play now</translation>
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
        <source>保存到本机</source>
        <translation>Save on this computer</translation>
    </message>
    <message>
        <source>不再保存</source>
        <translation>Stop saving</translation>
    </message>
    <message>
        <source>加入播放列表</source>
        <translation>Add to playlist</translation>
    </message>
    <message>
        <source>舞蹈</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>声乐</source>
        <translation>Singing</translation>
    </message>
    <message>
        <source>乐器</source>
        <translation>Instruments</translation>
    </message>
    <message>
        <source>绘画</source>
        <translation>Painting</translation>
    </message>
    <message>
        <source>运动</source>
        <translation>Sports</translation>
    </message>
    <message>
        <source>关闭列表</source>
        <translation>Hide lists</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>New</translation>
    </message>
    <message>
        <source>热门</source>
        <translation>Hot</translation>
    </message>
    <message>
        <source>推荐</source>
        <translation>Picks</translation>
    </message>
    <message>
        <source>才艺展示</source>
        <translation>Talent show</translation>
    </message>
    <message>
        <source>显示列表</source>
        <translation>Show lists</translation>
    </message>
    <message>
        <source>节目分类和查找</source>
        <translation>Categories and search</translation>
    </message>
    <message>
        <source>自己排的播放列表</source>
        <translation>Your own playlist</translation>
    </message>
    <message>
        <source>看过的节目</source>
        <translation>Titles watched before</translation>
    </message>
    <message>
        <source>回车键播放，菜单键打开命令，Delete 键删除</source>
        <translation>Enter plays, the Menu key opens the commands, Delete removes</translation>
    </message>
    <message>
        <source>查找节目</source>
        <translation>Find a title</translation>
    </message>
    <message>
        <source>输入节目的名字，按回车键查找；% 代表任意几个字</source>
        <translation>Type a title&apos;s name and press Enter to search; % stands for any characters</translation>
    </message>
    <message>
        <source>按名字查找节目</source>
        <translation>Find titles by name</translation>
    </message>
    <message>
        <source>节目分类</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>回车键打开分类，或者显示节目的详情；菜单键打开命令</source>
        <translation>Enter opens a category or shows a title&apos;s page; the Menu key opens the commands</translation>
    </message>
    <message>
        <source>查找结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>回车键显示节目的详情</source>
        <translation>Enter shows the title&apos;s page</translation>
    </message>
    <message>
        <source>回车键播放，菜单键打开命令，Delete 键删除，Ctrl+向上键和 Ctrl+向下键移动</source>
        <translation>Enter plays, the Menu key opens the commands, Delete removes, Ctrl+Up and Ctrl+Down move</translation>
    </message>
    <message>
        <source>隐藏或显示右边的节目列表</source>
        <translation>Hide or show the title lists on the right</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>打开网站的“关于我们”页</source>
        <translation>Open the site&apos;s &quot;About us&quot; page</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>回到上一页</source>
        <translation>Go back to the previous page</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>去下一页</source>
        <translation>Go forward to the next page</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>重新载入这一页</source>
        <translation>Load this page again</translation>
    </message>
    <message>
        <source>打开网站的首页</source>
        <translation>Open the site&apos;s home page</translation>
    </message>
    <message>
        <source>最新的节目</source>
        <translation>The newest titles</translation>
    </message>
    <message>
        <source>最热门的节目</source>
        <translation>The most popular titles</translation>
    </message>
    <message>
        <source>推荐的节目</source>
        <translation>Recommended titles</translation>
    </message>
    <message>
        <source>小朋友的才艺展示；向下键打开它的分类</source>
        <translation>Children&apos;s talent show; the Down key opens its categories</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>播放选中的节目（回车键）</source>
        <translation>Play the selected title (Enter)</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>把选中的节目往下移（Ctrl+向下键）</source>
        <translation>Move the selected title down (Ctrl+Down)</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>把选中的节目往上移（Ctrl+向上键）</source>
        <translation>Move the selected title up (Ctrl+Up)</translation>
    </message>
    <message>
        <source>显示选中节目的详情页</source>
        <translation>Show the selected title&apos;s page</translation>
    </message>
    <message>
        <source>从播放列表删除选中的节目（Delete 键）</source>
        <translation>Remove the selected title from the playlist (Delete)</translation>
    </message>
</context>
<context>
    <name>Tparentsform</name>
    <message>
        <source>由管理员设置</source>
        <translation>Set by the administrator</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>家长设置</source>
        <translation>Parents&apos; settings</translation>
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
        <source>每天可以看</source>
        <translation>Watching time per day</translation>
    </message>
    <message>
        <source> 分钟</source>
        <translation> min</translation>
    </message>
    <message>
        <source>休息时间</source>
        <translation>Bedtime</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>可以搜索</source>
        <translation>Search allowed</translation>
    </message>
    <message>
        <source>可以看的类别</source>
        <translation>Categories allowed</translation>
    </message>
    <message>
        <source>今天加时间</source>
        <translation>Add time today</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change PIN</translation>
    </message>
    <message>
        <source>存在本机的动画最多占</source>
        <translation>Cartoons saved on this computer may take up to</translation>
    </message>
    <message numerus="yes">
        <source>最近%n天每天看了多久</source>
        <translation>
            <numerusform>Time watched each day, last %n day</numerusform>
            <numerusform>Time watched each day, last %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>看得最多的动画</source>
        <translation>Most watched cartoons</translation>
    </message>
    <message>
        <source>动画</source>
        <translation>Cartoon</translation>
    </message>
    <message>
        <source>保存为CSV文件</source>
        <translation>Save as CSV file</translation>
    </message>
    <message numerus="yes">
        <source>今天还可以看 %n 分钟</source>
        <translation>
            <numerusform>%n minute left today</numerusform>
            <numerusform>%n minutes left today</numerusform>
        </translation>
    </message>
    <message>
        <source>今天的时间没有限制</source>
        <translation>No time limit today</translation>
    </message>
    <message>
        <source>zh_CN</source>
        <comment>locale that names the report&apos;s days</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>M月d日 ddd</source>
        <translation>ddd d MMM</translation>
    </message>
    <message>
        <source>观看记录-%1.csv</source>
        <translation>watching-report-%1.csv</translation>
    </message>
    <message>
        <source>保存观看记录</source>
        <translation>Save the watching report</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
</context>
<context>
    <name>Tshowform</name>
    <message>
        <source>动画正在载入中,请稍候.......</source>
        <translation>Loading the cartoon, please wait...</translation>
    </message>
    <message>
        <source>按一下回车键可以切换全屏</source>
        <translation>Press Enter for full screen</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>连续播放</source>
        <translation>Continuous play</translation>
    </message>
    <message>
        <source>连续播放停在了“%1”:找不到它的动画。</source>
        <translation>Continuous play stopped at “%1”: its cartoon cannot be found.</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>播放播放列表里的上一个节目</source>
        <translation>Play the previous title in the playlist</translation>
    </message>
    <message>
        <source>后退一帧</source>
        <translation>Step back</translation>
    </message>
    <message>
        <source>后退一帧（向左键）</source>
        <translation>Step back one frame (Left)</translation>
    </message>
    <message>
        <source>播放或暂停</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>播放或暂停（空格键）</source>
        <translation>Play or pause (Space)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止，回到开头</source>
        <translation>Stop and go back to the start</translation>
    </message>
    <message>
        <source>前进一帧</source>
        <translation>Step forward</translation>
    </message>
    <message>
        <source>前进一帧（向右键）</source>
        <translation>Step forward one frame (Right)</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>播放播放列表里的下一个节目</source>
        <translation>Play the next title in the playlist</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>全屏播放（回车键）</source>
        <translation>Play on the whole screen (Enter)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭播放窗口</source>
        <translation>Close the player</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>静音，或者恢复声音</source>
        <translation>Mute, or turn the sound back on</translation>
    </message>
</context>
<context>
    <name>UniConnection</name>
    <message>
        <source>No catalogue server answered.</source>
        <translation>No catalogue server answered.</translation>
    </message>
</context>
<context>
    <name>WatchReport</name>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>动画</source>
        <translation>Cartoon</translation>
    </message>
    <message>
        <source>观看记录没有保存到 %1：%2</source>
        <translation>The watching report was not saved to %1: %2</translation>
    </message>
</context>
<context>
    <name>WebEngineBrowser</name>
    <message>
        <source>无法后退:没有上一个网页</source>
        <translation>Cannot go back: there is no previous page</translation>
    </message>
    <message>
        <source>无法前进:没有下一个网页</source>
        <translation>Cannot go forward: there is no next page</translation>
    </message>
</context>
</TS>
