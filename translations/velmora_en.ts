<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CKavendoApp</name>
    <message>
        <source>复制记录</source>
        <translation>Copy ledger</translation>
    </message>
    <message>
        <source>持仓偏差</source>
        <translation>Position drift</translation>
    </message>
</context>
<context>
    <name>ClosePositionPrompt</name>
    <message>
        <source>平仓</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1 (%2)  %3  持仓 %4</source>
        <translation>%1 (%2)  %3  held %4</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <source>查询服务器已断开！不能进行查询操作！</source>
        <translation>Query server disconnected! Cannot query!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行平仓操作！</source>
        <translation>Trade server disconnected! Cannot close positions!</translation>
    </message>
    <message>
        <source>请先选中合约！</source>
        <translation>Select a contract first!</translation>
    </message>
    <message>
        <source>登录成功!</source>
        <translation>Logged in!</translation>
    </message>
    <message>
        <source>正在查询“持仓”！</source>
        <translation>Querying &quot;Positions&quot;!</translation>
    </message>
    <message>
        <source>未获取到数据！</source>
        <translation>No data received!</translation>
    </message>
    <message>
        <source>服务器地址无效!</source>
        <translation>Invalid server address!</translation>
    </message>
    <message>
        <source>价格要大于0！</source>
        <translation>The price must be above 0!</translation>
    </message>
    <message>
        <source>价格格式错误！</source>
        <translation>Invalid price!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行下单操作！</source>
        <translation>Trade server disconnected! Cannot place orders!</translation>
    </message>
    <message>
        <source>重复登录，您已被强制退出！</source>
        <translation>Logged in elsewhere: you were forced out!</translation>
    </message>
    <message>
        <source>连接服务器失败！</source>
        <translation>Could not connect to the server!</translation>
    </message>
    <message>
        <source>输入的日期不存在!</source>
        <translation>The date does not exist!</translation>
    </message>
    <message>
        <source>请选择策略！</source>
        <translation>Select a strategy!</translation>
    </message>
    <message>
        <source>请选择用户！</source>
        <translation>Select a customer!</translation>
    </message>
    <message>
        <source>请先开通帐户！</source>
        <translation>Please open an account first!</translation>
    </message>
    <message>
        <source>网络错误！</source>
        <translation>Network error!</translation>
    </message>
    <message>
        <source>策略名称已使用！</source>
        <translation>The strategy name is taken!</translation>
    </message>
    <message>
        <source>策略名称不能为空！</source>
        <translation>The strategy name is required!</translation>
    </message>
    <message>
        <source>空闲！</source>
        <translation>Idle!</translation>
    </message>
    <message>
        <source>用户名或密码错误！</source>
        <translation>Wrong user name or password!</translation>
    </message>
    <message>
        <source>点数不能为空！</source>
        <translation>The ticks are required!</translation>
    </message>
    <message>
        <source>没有卖价，无法以对手价买入！</source>
        <translation>No ask: cannot buy at the ask!</translation>
    </message>
    <message>
        <source>没有买价，无法以对手价卖出！</source>
        <translation>No bid: cannot sell at the bid!</translation>
    </message>
    <message>
        <source>此版本的更新本次已尝试过，请使用当前版本登录。</source>
        <translation>This update was already tried; please log in with the current version.</translation>
    </message>
    <message>
        <source>正在连接服务器....</source>
        <translation>Connecting to the server....</translation>
    </message>
    <message>
        <source>正在进行“撤单”！</source>
        <translation>&quot;Cancel&quot; is running!</translation>
    </message>
    <message>
        <source>正在进行“全部撤单”！</source>
        <translation>&quot;Cancel all&quot; is running!</translation>
    </message>
    <message>
        <source>正在测试服务器网速...请稍候...</source>
        <translation>Testing the servers&apos; speed... please wait...</translation>
    </message>
    <message>
        <source>正在检测更新。。。</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>正在查询历史数据，请等待...</source>
        <translation>Querying the history, please wait...</translation>
    </message>
    <message>
        <source>正在查询“资金现况”！</source>
        <translation>Querying &quot;Funds&quot;!</translation>
    </message>
    <message>
        <source>正在查询“成交明细”！</source>
        <translation>Querying &quot;Fills&quot;!</translation>
    </message>
    <message>
        <source>正在查询“可撤”！</source>
        <translation>Querying &quot;Working&quot;!</translation>
    </message>
    <message>
        <source>正在查询“全部”！</source>
        <translation>Querying &quot;All&quot;!</translation>
    </message>
    <message>
        <source>正在查询“交易历史”！</source>
        <translation>Querying &quot;History&quot;!</translation>
    </message>
    <message>
        <source>查询日期错误：起始日期&gt;结束日期!</source>
        <translation>Wrong query dates: the start is after the end!</translation>
    </message>
    <message>
        <source>查询日期格式错误!</source>
        <translation>Invalid query date!</translation>
    </message>
    <message>
        <source>查询日期不能为空!</source>
        <translation>The query dates are required!</translation>
    </message>
    <message>
        <source>查询“资金现况”超时！</source>
        <translation>&quot;Funds&quot; query timed out!</translation>
    </message>
    <message>
        <source>查询“持仓”超时！</source>
        <translation>&quot;Positions&quot; query timed out!</translation>
    </message>
    <message>
        <source>查询“成交明细”超时！</source>
        <translation>&quot;Fills&quot; query timed out!</translation>
    </message>
    <message>
        <source>查询“可撤”超时！</source>
        <translation>&quot;Working&quot; query timed out!</translation>
    </message>
    <message>
        <source>查询“全部”超时！</source>
        <translation>&quot;All&quot; query timed out!</translation>
    </message>
    <message>
        <source>查询“交易历史”超时！</source>
        <translation>&quot;History&quot; query timed out!</translation>
    </message>
    <message>
        <source>未开户，无法进行交易，请开户后操作！</source>
        <translation>No account: open an account to trade!</translation>
    </message>
    <message>
        <source>服务器连接已满，请稍后再登录！</source>
        <translation>The server is full, please log in later!</translation>
    </message>
    <message>
        <source>服务器超时！</source>
        <translation>Server timed out!</translation>
    </message>
    <message>
        <source>服务器数据错误！</source>
        <translation>Bad data from the server!</translation>
    </message>
    <message>
        <source>服务器已断开！</source>
        <translation>Server disconnected!</translation>
    </message>
    <message>
        <source>服务器列表错误，请重新安装程序以解决此问题！</source>
        <translation>The server list is wrong, please reinstall the program!</translation>
    </message>
    <message>
        <source>服务器列表缺失，请重新安装程序以解决此问题！</source>
        <translation>The server list is missing, please reinstall the program!</translation>
    </message>
    <message>
        <source>服务器列表损坏！</source>
        <translation>The server list is damaged!</translation>
    </message>
    <message>
        <source>更新服务器连接失败！</source>
        <translation>Could not reach the update server!</translation>
    </message>
    <message>
        <source>更新已准备就绪，关闭所有客户端后自动安装。</source>
        <translation>The update is ready; it installs once every client is closed.</translation>
    </message>
    <message>
        <source>新密码长度不能小于 6 位！</source>
        <translation>The new password needs at least 6 characters!</translation>
    </message>
    <message>
        <source>新密码长度不能大于 20 位！</source>
        <translation>The new password may have at most 20 characters!</translation>
    </message>
    <message>
        <source>新密码与当前密码相同！</source>
        <translation>The new password equals the current one!</translation>
    </message>
    <message>
        <source>新密码不能为空！</source>
        <translation>The new password is required!</translation>
    </message>
    <message>
        <source>数量要大于0！</source>
        <translation>The quantity must be above 0!</translation>
    </message>
    <message>
        <source>数量格式错误！</source>
        <translation>Invalid quantity!</translation>
    </message>
    <message>
        <source>数据正在初始化...</source>
        <translation>Loading data...</translation>
    </message>
    <message>
        <source>改单的价格或数量无效！</source>
        <translation>Invalid amend price or quantity!</translation>
    </message>
    <message>
        <source>您输入的内容含有非法字符 “@” 或 “#”，请检查！</source>
        <translation>The input contains the forbidden characters &quot;@&quot; or &quot;#&quot;, please check!</translation>
    </message>
    <message>
        <source>您确定要关闭程序吗？</source>
        <translation>Do you really want to close the program?</translation>
    </message>
    <message>
        <source>当前已是最新版本！</source>
        <translation>This is the latest version!</translation>
    </message>
    <message>
        <source>当前密码不正确！</source>
        <translation>The current password is wrong!</translation>
    </message>
    <message>
        <source>密码格式错误，密码修改失败！</source>
        <translation>Invalid password format; the password was not changed!</translation>
    </message>
    <message>
        <source>密码修改成功！</source>
        <translation>Password changed!</translation>
    </message>
    <message>
        <source>密码修改中...</source>
        <translation>Changing the password...</translation>
    </message>
    <message>
        <source>合约类型不能为空！</source>
        <translation>Choose at least one contract type!</translation>
    </message>
    <message>
        <source>只能查询今日以前的日期!</source>
        <translation>Only dates before today can be queried!</translation>
    </message>
    <message>
        <source>只能改单尚未成交的委托！</source>
        <translation>Only unfilled orders can be amended!</translation>
    </message>
    <message>
        <source>发生未知错误，密码修改失败！</source>
        <translation>Unknown error; the password was not changed!</translation>
    </message>
    <message>
        <source>发现新版本，请重新运行程序！</source>
        <translation>A new version exists, please restart the program!</translation>
    </message>
    <message>
        <source>发现新更新。。。</source>
        <translation>An update was found...</translation>
    </message>
    <message>
        <source>原密码不正确，密码修改失败！</source>
        <translation>The old password is wrong; the password was not changed!</translation>
    </message>
    <message>
        <source>倍数不能为空！</source>
        <translation>The multiple is required!</translation>
    </message>
    <message>
        <source>交易服务器：已连接成功!</source>
        <translation>Trade server: connected!</translation>
    </message>
    <message>
        <source>交易服务器强制退出！</source>
        <translation>Forced out by the trade server!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行改单操作！</source>
        <translation>Trade server disconnected! Cannot amend orders!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行撤单操作！</source>
        <translation>Trade server disconnected! Cannot cancel orders!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行全部撤单操作！</source>
        <translation>Trade server disconnected! Cannot cancel all orders!</translation>
    </message>
    <message>
        <source>交易服务器已断开！不能进行全部平仓操作！</source>
        <translation>Trade server disconnected! Cannot close all positions!</translation>
    </message>
    <message>
        <source>交易服务器已断开！</source>
        <translation>Trade server disconnected!</translation>
    </message>
    <message>
        <source>交易服务器已断开, 正在重连中...！</source>
        <translation>Trade server disconnected, reconnecting...!</translation>
    </message>
    <message>
        <source>买入价 必须大于当前合约的最新价！</source>
        <translation>A buy price must be above the contract&apos;s last price!</translation>
    </message>
    <message>
        <source>两次输入的新密码不一致！</source>
        <translation>The two new passwords differ!</translation>
    </message>
    <message>
        <source>“撤单”超时！</source>
        <translation>&quot;Cancel&quot; timed out!</translation>
    </message>
    <message>
        <source>“全部撤单”超时！</source>
        <translation>&quot;Cancel all&quot; timed out!</translation>
    </message>
    <message>
        <source>交易服务器：正在连接</source>
        <translation>Trade: connecting</translation>
    </message>
    <message>
        <source>交易服务器：连接成功</source>
        <translation>Trade: connected</translation>
    </message>
    <message>
        <source>交易服务器：强制退出</source>
        <translation>Trade: forced out</translation>
    </message>
    <message>
        <source>交易服务器：正在重连</source>
        <translation>Trade: reconnecting</translation>
    </message>
    <message>
        <source>查询服务器：正在连接</source>
        <translation>Query: connecting</translation>
    </message>
    <message>
        <source>查询服务器：连接成功</source>
        <translation>Query: connected</translation>
    </message>
    <message>
        <source>查询服务器：强制退出</source>
        <translation>Query: forced out</translation>
    </message>
    <message>
        <source>查询服务器：正在重连</source>
        <translation>Query: reconnecting</translation>
    </message>
    <message>
        <source>代理交易服务器：正在连接</source>
        <translation>Proxy trade: connecting</translation>
    </message>
    <message>
        <source>代理交易服务器：连接成功</source>
        <translation>Proxy trade: connected</translation>
    </message>
    <message>
        <source>代理交易服务器：强制退出</source>
        <translation>Proxy trade: forced out</translation>
    </message>
    <message>
        <source>代理交易服务器：正在重连</source>
        <translation>Proxy trade: reconnecting</translation>
    </message>
    <message>
        <source>未开户</source>
        <translation>No account</translation>
    </message>
    <message>
        <source>行情拥堵</source>
        <translation>Quotes congested</translation>
    </message>
    <message>
        <source>Velmora客户端登录</source>
        <translation>Velmora client login</translation>
    </message>
    <message>
        <source>服务器时间:</source>
        <translation>Server time:</translation>
    </message>
    <message>
        <source>可用金额:</source>
        <translation>Available:</translation>
    </message>
    <message>
        <source>美股T+0次数:</source>
        <translation>US day trades:</translation>
    </message>
    <message>
        <source>原油</source>
        <translation>Crude oil</translation>
    </message>
    <message>
        <source>黄金</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>白银</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>美股</source>
        <translation>US stocks</translation>
    </message>
    <message>
        <source>外汇</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>A股</source>
        <translation>A-shares</translation>
    </message>
    <message>
        <source>我的板块</source>
        <translation>Watchlist</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>最新价</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>涨跌</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>买量</source>
        <translation>Bid vol</translation>
    </message>
    <message>
        <source>买价</source>
        <translation>Bid</translation>
    </message>
    <message>
        <source>卖价</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>卖量</source>
        <translation>Ask vol</translation>
    </message>
    <message>
        <source>成交量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>现手</source>
        <translation>Last vol</translation>
    </message>
    <message>
        <source>最高价</source>
        <translation>High</translation>
    </message>
    <message>
        <source>最低价</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>开盘</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>幅度</source>
        <translation>Chg %</translation>
    </message>
    <message>
        <source>昨收盘价</source>
        <translation>Prev close</translation>
    </message>
    <message>
        <source>美元</source>
        <translation>USD</translation>
    </message>
    <message>
        <source>人民币</source>
        <translation>CNY</translation>
    </message>
    <message>
        <source>瑞郞</source>
        <translation>CHF</translation>
    </message>
    <message>
        <source>不限次数</source>
        <translation>unlimited</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>客户委托号</source>
        <translation>Customer order</translation>
    </message>
    <message>
        <source>成交数量</source>
        <translation>Filled</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>合约</source>
        <translation>Contract</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>策略</source>
        <translation>Strategy</translation>
    </message>
    <message>
        <source>复制委托</source>
        <translation>Copy order</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>委托时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>账户</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>订单类型</source>
        <translation>Order type</translation>
    </message>
    <message>
        <source>买卖</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>委托价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>委手</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>成手</source>
        <translation>Filled</translation>
    </message>
    <message>
        <source>手续费</source>
        <translation>Fee</translation>
    </message>
    <message>
        <source>总成均价</source>
        <translation>Avg price</translation>
    </message>
    <message>
        <source>委托号</source>
        <translation>Order id</translation>
    </message>
    <message>
        <source>提交单号</source>
        <translation>Client ref</translation>
    </message>
    <message>
        <source>正在查询</source>
        <translation>Querying</translation>
    </message>
    <message>
        <source>查询完成</source>
        <translation>Query done</translation>
    </message>
    <message>
        <source>未测得</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>历史订单查询</source>
        <translation>Order history search</translation>
    </message>
    <message>
        <source>币种:</source>
        <translation>Currency:</translation>
    </message>
    <message>
        <source>净清算价值:</source>
        <translation>Net liquidation:</translation>
    </message>
    <message>
        <source>当前初始保证金:</source>
        <translation>Initial margin:</translation>
    </message>
    <message>
        <source>当前维持保证金:</source>
        <translation>Maintenance margin:</translation>
    </message>
    <message>
        <source>当前可用资金:</source>
        <translation>Available funds:</translation>
    </message>
    <message>
        <source>当前剩余流动性资金:</source>
        <translation>Excess liquidity:</translation>
    </message>
    <message>
        <source>窗口、控件和图表（动态链接）</source>
        <translation>Windows, controls and charts (linked dynamically)</translation>
    </message>
    <message>
        <source>加密的订单数据库</source>
        <translation>The encrypted order databases</translation>
    </message>
    <message>
        <source>AES、SHA-256 和 base64</source>
        <translation>AES, SHA-256 and base64</translation>
    </message>
    <message>
        <source>行情和交易日历的 HTTP 服务</source>
        <translation>HTTP quote and trading-calendar services</translation>
    </message>
    <message>
        <source>JSON 解析和生成</source>
        <translation>JSON parsing and writing</translation>
    </message>
    <message>
        <source>K线和服务器时间的 SOAP 服务</source>
        <translation>SOAP K-line and server-time services</translation>
    </message>
    <message>
        <source>TCP 连接</source>
        <translation>TCP connections</translation>
    </message>
    <message>
        <source>命令行参数</source>
        <translation>Command-line options</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>spdlog 的文本格式化</source>
        <translation>Text formatting for spdlog</translation>
    </message>
    <message>
        <source>curl (MIT 类)</source>
        <translation>curl (MIT-like)</translation>
    </message>
    <message>
        <source>GPL-2.0+ (含 OpenSSL 例外) 或 gSOAP 公共许可证</source>
        <translation>GPL-2.0+ (with an OpenSSL exception) or the gSOAP public licence</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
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
    <name>TradingPanel</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>可撤</source>
        <translation>Working</translation>
    </message>
    <message>
        <source>全部撤单</source>
        <translation>Cancel all</translation>
    </message>
    <message>
        <source>成交明细</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>按委托汇总</source>
        <translation>By order</translation>
    </message>
    <message>
        <source>按合约汇总</source>
        <translation>By contract</translation>
    </message>
    <message>
        <source>资金状况</source>
        <translation>Funds</translation>
    </message>
    <message>
        <source>交易历史</source>
        <translation>History</translation>
    </message>
    <message>
        <source>委托时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>买卖</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>委托价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>委手</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>成手</source>
        <translation>Filled</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>手续费</source>
        <translation>Fee</translation>
    </message>
    <message>
        <source>成交均价</source>
        <translation>Avg price</translation>
    </message>
    <message>
        <source>委托号</source>
        <translation>Order id</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>改单</source>
        <translation>Amend</translation>
    </message>
    <message>
        <source>持仓量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>成本价</source>
        <translation>Cost</translation>
    </message>
    <message>
        <source>浮动盈亏</source>
        <translation>Floating P/L</translation>
    </message>
    <message>
        <source>币种</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>成交时间</source>
        <translation>Fill time</translation>
    </message>
    <message>
        <source>成交量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>笔数</source>
        <translation>Fills</translation>
    </message>
    <message>
        <source>委托</source>
        <translation>Orders</translation>
    </message>
    <message>
        <source>持仓</source>
        <translation>Positions</translation>
    </message>
    <message>
        <source>成交</source>
        <translation>Fills</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>撤单</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>平仓</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>全部平仓</source>
        <translation>Close all</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>浮动盈亏合计：</source>
        <translation>Floating P/L total: </translation>
    </message>
</context>
<context>
    <name>velmora::components::ButtonBar</name>
    <message>
        <source>报价</source>
        <translation>Quotes</translation>
    </message>
    <message>
        <source>资讯</source>
        <translation>News</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>分时</source>
        <translation>Intraday</translation>
    </message>
    <message>
        <source>日线</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>周线</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>月线</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>1分</source>
        <translation>1m</translation>
    </message>
    <message>
        <source>5分</source>
        <translation>5m</translation>
    </message>
    <message>
        <source>15分</source>
        <translation>15m</translation>
    </message>
    <message>
        <source>30分</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>60分</source>
        <translation>60m</translation>
    </message>
    <message>
        <source>报价：显示行情报价表</source>
        <translation>Quotes: show the quote board</translation>
    </message>
    <message>
        <source>资讯：暂未提供</source>
        <translation>News: not available yet</translation>
    </message>
    <message>
        <source>放大：K线图显示更少、更宽的K线</source>
        <translation>Zoom in: fewer, wider candles</translation>
    </message>
    <message>
        <source>缩小：K线图显示更多、更窄的K线</source>
        <translation>Zoom out: more, narrower candles</translation>
    </message>
    <message>
        <source>分时：所选合约的分时图</source>
        <translation>Intraday: the selected contract&apos;s intraday chart</translation>
    </message>
    <message>
        <source>日线：所选合约的日K线图</source>
        <translation>Day: daily candles of the selected contract</translation>
    </message>
    <message>
        <source>周线：所选合约的周K线图</source>
        <translation>Week: weekly candles of the selected contract</translation>
    </message>
    <message>
        <source>月线：所选合约的月K线图</source>
        <translation>Month: monthly candles of the selected contract</translation>
    </message>
    <message>
        <source>1分钟K线图</source>
        <translation>1-minute candles</translation>
    </message>
    <message>
        <source>5分钟K线图</source>
        <translation>5-minute candles</translation>
    </message>
    <message>
        <source>15分钟K线图</source>
        <translation>15-minute candles</translation>
    </message>
    <message>
        <source>30分钟K线图</source>
        <translation>30-minute candles</translation>
    </message>
    <message>
        <source>60分钟K线图</source>
        <translation>60-minute candles</translation>
    </message>
</context>
<context>
    <name>velmora::components::CandleChart</name>
    <message>
        <source>日线</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>周线</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>月线</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>1分</source>
        <translation>1m</translation>
    </message>
    <message>
        <source>5分</source>
        <translation>5m</translation>
    </message>
    <message>
        <source>15分</source>
        <translation>15m</translation>
    </message>
    <message>
        <source>30分</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>60分</source>
        <translation>60m</translation>
    </message>
    <message>
        <source>开 </source>
        <translation>O </translation>
    </message>
    <message>
        <source>高 </source>
        <translation>H </translation>
    </message>
    <message>
        <source>低 </source>
        <translation>L </translation>
    </message>
    <message>
        <source>收 </source>
        <translation>C </translation>
    </message>
    <message>
        <source>量 </source>
        <translation>V </translation>
    </message>
</context>
<context>
    <name>velmora::components::DepthLadder</name>
    <message>
        <source>五档 开</source>
        <translation>Depth on</translation>
    </message>
    <message>
        <source>五档 关</source>
        <translation>Depth off</translation>
    </message>
    <message>
        <source>卖五</source>
        <translation>Ask 5</translation>
    </message>
    <message>
        <source>卖四</source>
        <translation>Ask 4</translation>
    </message>
    <message>
        <source>卖三</source>
        <translation>Ask 3</translation>
    </message>
    <message>
        <source>卖二</source>
        <translation>Ask 2</translation>
    </message>
    <message>
        <source>卖一</source>
        <translation>Ask 1</translation>
    </message>
    <message>
        <source>买一</source>
        <translation>Bid 1</translation>
    </message>
    <message>
        <source>买二</source>
        <translation>Bid 2</translation>
    </message>
    <message>
        <source>买三</source>
        <translation>Bid 3</translation>
    </message>
    <message>
        <source>买四</source>
        <translation>Bid 4</translation>
    </message>
    <message>
        <source>买五</source>
        <translation>Bid 5</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>涨跌</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>幅度</source>
        <translation>Chg %</translation>
    </message>
    <message>
        <source>总量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>现手</source>
        <translation>Last vol</translation>
    </message>
    <message>
        <source>昨收</source>
        <translation>Prev</translation>
    </message>
    <message>
        <source>开盘</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>最高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>最低</source>
        <translation>Low</translation>
    </message>
</context>
<context>
    <name>velmora::components::FundsPage</name>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
</context>
<context>
    <name>velmora::components::HistoryPage</name>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>起始日期:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>结束日期:</source>
        <translation>To:</translation>
    </message>
</context>
<context>
    <name>velmora::components::LoginDialog</name>
    <message>
        <source>模拟交易</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>实盘交易</source>
        <translation>Live trading</translation>
    </message>
    <message>
        <source>测速</source>
        <translation>Speed test</translation>
    </message>
    <message>
        <source>登  录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>行情登录</source>
        <translation>Quotes only</translation>
    </message>
    <message>
        <source>请输入用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>重新测试服务器网速</source>
        <translation>Test the servers&apos; speed again</translation>
    </message>
    <message>
        <source>界面语言，下次启动时生效</source>
        <translation>Interface language, applies from the next start</translation>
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
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>velmora::components::OrderTicketForm</name>
    <message>
        <source>买入</source>
        <translation>Buy</translation>
    </message>
    <message>
        <source>卖出</source>
        <translation>Sell</translation>
    </message>
    <message>
        <source>下  单</source>
        <translation>Place order</translation>
    </message>
    <message>
        <source>市价</source>
        <translation>Market</translation>
    </message>
    <message>
        <source>限价</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>条件止损价</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>买价</source>
        <translation>Bid</translation>
    </message>
    <message>
        <source>卖价</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>买卖</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>请选择合约</source>
        <translation>Choose a contract</translation>
    </message>
    <message>
        <source>每手 %1</source>
        <translation>Lot %1</translation>
    </message>
    <message>
        <source>最小变动 %1</source>
        <translation>Tick %1</translation>
    </message>
    <message>
        <source>确认下单？
买卖：%1
数量：%2
合约：%3
价格：%4</source>
        <translation>Place this order?
Side: %1
Quantity: %2
Contract: %3
Price: %4</translation>
    </message>
    <message>
        <source>买入开仓或平空仓</source>
        <translation>Buy to open or to close a short position</translation>
    </message>
    <message>
        <source>卖出开仓或平多仓</source>
        <translation>Sell to open or to close a long position</translation>
    </message>
    <message>
        <source>市价：按当前市场价成交；限价：按所填价格或更优价格成交；条件止损价：价格触及所填价格后按市价成交</source>
        <translation>Market: fills at the market price; Limit: fills at the given price or better; Stop: becomes a market order once the price touches the given price</translation>
    </message>
    <message>
        <source>委托数量（手）</source>
        <translation>Order quantity (lots)</translation>
    </message>
    <message>
        <source>委托价格，按合约的最小变动价位调整；市价单不用</source>
        <translation>Order price, in steps of the contract&apos;s tick; not used by market orders</translation>
    </message>
    <message>
        <source>最新成交价：单击填入价格，双击按此价格下单</source>
        <translation>Last price: click to take it as the price, double-click to order at it</translation>
    </message>
    <message>
        <source>买一价：单击填入价格，双击按此价格下单</source>
        <translation>Best bid: click to take it as the price, double-click to order at it</translation>
    </message>
    <message>
        <source>卖一价：单击填入价格，双击按此价格下单</source>
        <translation>Best ask: click to take it as the price, double-click to order at it</translation>
    </message>
    <message>
        <source>按以上合约、方向、类型、数量和价格下单</source>
        <translation>Place the order with the contract, side, type, quantity and price above</translation>
    </message>
</context>
<context>
    <name>velmora::components::PasswordPage</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>当前密码:</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <source>新密码:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>确认新密码:</source>
        <translation>Repeat new password:</translation>
    </message>
</context>
<context>
    <name>velmora::components::QuantityPriceDialog</name>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>市价</source>
        <translation>Market</translation>
    </message>
    <message>
        <source>限价</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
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
    <name>velmora::components::StatusStrip</name>
    <message>
        <source>浮动</source>
        <translation>Float</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
</context>
<context>
    <name>velmora::components::TimeShareChart</name>
    <message>
        <source>  分时</source>
        <translation>  Intraday</translation>
    </message>
    <message>
        <source>%1:%2  价 %3  均 %4  量 %5</source>
        <translation>%1:%2  Price %3  Avg %4  Vol %5</translation>
    </message>
</context>
<context>
    <name>velmora::components::TradingPanel</name>
    <message>
        <source>改单</source>
        <translation>Amend</translation>
    </message>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>委托 %1  %2 %3 %4  未成交 %5</source>
        <translation>Order %1  %2 %3 %4  unfilled %5</translation>
    </message>
    <message>
        <source>查询并列出当日全部委托</source>
        <translation>Query and list all of today&apos;s orders</translation>
    </message>
    <message>
        <source>查询并列出尚未成交、可以撤销的委托</source>
        <translation>Query and list the working orders that can be cancelled</translation>
    </message>
    <message>
        <source>撤销列表中选中的委托</source>
        <translation>Cancel the order selected in the list</translation>
    </message>
    <message>
        <source>撤销全部可撤委托</source>
        <translation>Cancel every working order</translation>
    </message>
    <message>
        <source>查询当前持仓</source>
        <translation>Query the positions</translation>
    </message>
    <message>
        <source>平掉列表中选中的持仓</source>
        <translation>Close the position selected in the list</translation>
    </message>
    <message>
        <source>平掉全部持仓</source>
        <translation>Close every position</translation>
    </message>
    <message>
        <source>逐笔列出当日成交</source>
        <translation>List today&apos;s fills one by one</translation>
    </message>
    <message>
        <source>按委托合并当日成交</source>
        <translation>Today&apos;s fills by order</translation>
    </message>
    <message>
        <source>按合约合并当日成交</source>
        <translation>Today&apos;s fills by contract</translation>
    </message>
    <message>
        <source>重新查询当日成交</source>
        <translation>Query today&apos;s fills again</translation>
    </message>
    <message>
        <source>交易面板成为单独的窗口；再按一次停靠回主窗口</source>
        <translation>Make the trading panel a window of its own; press again to dock it</translation>
    </message>
    <message>
        <source>隐藏交易面板；标题栏的“交易”可重新显示</source>
        <translation>Hide the trading panel; &quot;Trading&quot; in the caption shows it again</translation>
    </message>
</context>
<context>
    <name>velmora::ui::AboutDialog</name>
    <message>
        <source>关于 Velmora</source>
        <translation>About Velmora</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>本程序使用以下开源库，各依其许可证发布：</source>
        <translation>This program uses these open-source libraries, each under its licence:</translation>
    </message>
    <message>
        <source>库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>许可证</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>用途</source>
        <translation>Used for</translation>
    </message>
</context>
<context>
    <name>velmora::ui::BoardModel</name>
    <message>
        <source>序号：行号；红色为主力合约</source>
        <translation>No.: row number; red for a main contract</translation>
    </message>
    <message>
        <source>代码：合约代码</source>
        <translation>Code: the contract&apos;s code</translation>
    </message>
    <message>
        <source>名称：合约名称，“(主力)”为主力合约</source>
        <translation>Name: the contract&apos;s name; &quot;(主力)&quot; marks the main contract</translation>
    </message>
    <message>
        <source>最新价：最近一笔成交价；高于昨收为红，低于为绿</source>
        <translation>Last: the latest trade price; red above the previous close, green below</translation>
    </message>
    <message>
        <source>涨跌：最新价减昨收盘价</source>
        <translation>Change: last price minus the previous close</translation>
    </message>
    <message>
        <source>买量：买一价上的挂单数量</source>
        <translation>Bid vol: quantity offered at the best bid</translation>
    </message>
    <message>
        <source>买价：当前最高买入报价（买一）</source>
        <translation>Bid: the highest buy quote (best bid)</translation>
    </message>
    <message>
        <source>卖价：当前最低卖出报价（卖一）</source>
        <translation>Ask: the lowest sell quote (best ask)</translation>
    </message>
    <message>
        <source>卖量：卖一价上的挂单数量</source>
        <translation>Ask vol: quantity offered at the best ask</translation>
    </message>
    <message>
        <source>成交量：当日累计成交数量</source>
        <translation>Volume: quantity traded today</translation>
    </message>
    <message>
        <source>现手：最近一笔成交的数量</source>
        <translation>Last vol: quantity of the latest trade</translation>
    </message>
    <message>
        <source>最高价：当日最高成交价</source>
        <translation>High: today&apos;s highest trade price</translation>
    </message>
    <message>
        <source>最低价：当日最低成交价</source>
        <translation>Low: today&apos;s lowest trade price</translation>
    </message>
    <message>
        <source>开盘：当日第一笔成交价</source>
        <translation>Open: today&apos;s first trade price</translation>
    </message>
    <message>
        <source>幅度：涨跌占昨收盘价的百分比</source>
        <translation>Chg %: the change as a percentage of the previous close</translation>
    </message>
    <message>
        <source>昨收盘价：上一交易日的收盘价，涨跌的比较基准</source>
        <translation>Prev close: the previous trading day&apos;s close, the base of the change</translation>
    </message>
</context>
<context>
    <name>velmora::ui::BoardTabs</name>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CAdminDlg</name>
    <message>
        <source>委托时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>账户</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>订单类型</source>
        <translation>Order type</translation>
    </message>
    <message>
        <source>买卖</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>委托价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>委手</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>成手</source>
        <translation>Filled</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>手续费</source>
        <translation>Fee</translation>
    </message>
    <message>
        <source>成交均价</source>
        <translation>Avg price</translation>
    </message>
    <message>
        <source>委托号</source>
        <translation>Order id</translation>
    </message>
    <message>
        <source>提交单号</source>
        <translation>Client ref</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>策略</source>
        <translation>Strategy</translation>
    </message>
    <message>
        <source>Velmora补单系统</source>
        <translation>Velmora replenishment</translation>
    </message>
    <message>
        <source>更新客户列表</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>开始运行</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>未运行</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>查询历史订单</source>
        <translation>History</translation>
    </message>
    <message>
        <source>策略管理</source>
        <translation>Strategies</translation>
    </message>
    <message>
        <source>策略列表:</source>
        <translation>Strategy:</translation>
    </message>
    <message>
        <source>应用策略</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>客户委托</source>
        <translation>Customer orders</translation>
    </message>
    <message>
        <source>正在运行</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>停止运行</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CEditStrategy</name>
    <message>
        <source>策略名称</source>
        <translation>Strategy</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>Multiple</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>价格类型</source>
        <translation>Price type</translation>
    </message>
    <message>
        <source>点数</source>
        <translation>Ticks</translation>
    </message>
    <message>
        <source>合约类型</source>
        <translation>Contract types</translation>
    </message>
    <message>
        <source>编辑策略</source>
        <translation>Edit strategies</translation>
    </message>
    <message>
        <source>类型名称</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存编辑</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>退出编辑</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>策略名称：</source>
        <translation>Strategy name:</translation>
    </message>
    <message>
        <source>倍数：</source>
        <translation>Multiple:</translation>
    </message>
    <message>
        <source>方向：</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>价格类型：</source>
        <translation>Price type:</translation>
    </message>
    <message>
        <source>点数：</source>
        <translation>Ticks:</translation>
    </message>
    <message>
        <source>合约类型：</source>
        <translation>Contract types:</translation>
    </message>
    <message>
        <source>已有策略</source>
        <translation>Strategies</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CSearchDlg</name>
    <message>
        <source>Velmora智能键盘</source>
        <translation>Velmora smart keyboard</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CSearchOrderDlg</name>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>起始日期:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>结束日期:</source>
        <translation>To:</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CTradeDlg</name>
    <message>
        <source>模拟交易账户不能在客户端修改密码：密码只能在开通实盘帐户后修改。</source>
        <translation>A simulated trading account cannot change its password in the client: the password can be changed once a live account is open.</translation>
    </message>
</context>
<context>
    <name>velmora::ui::ChartHost</name>
    <message>
        <source>加入我的板块</source>
        <translation>Add to watchlist</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>velmora::ui::ConnectionStatusDialog</name>
    <message>
        <source>连接状态</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>连接往返</source>
        <translation>Round trip</translation>
    </message>
    <message>
        <source>最近连接</source>
        <translation>Connected at</translation>
    </message>
    <message>
        <source>重连次数</source>
        <translation>Reconnects</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>服务器时钟偏差：</source>
        <translation>Server clock offset: </translation>
    </message>
    <message>
        <source>&#x3000;测于 </source>
        <translation>  measured at </translation>
    </message>
    <message>
        <source>&#x3000;（尚未登录，没有连接）</source>
        <translation>  (not logged in, no connections)</translation>
    </message>
    <message>
        <source>原油</source>
        <translation>Crude oil</translation>
    </message>
    <message>
        <source>黄金</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>白银</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>美股</source>
        <translation>US stocks</translation>
    </message>
    <message>
        <source>外汇</source>
        <translation>Forex</translation>
    </message>
    <message>
        <source>A股</source>
        <translation>A-shares</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>%1行情</source>
        <translation>%1 quotes</translation>
    </message>
    <message>
        <source>%1五档</source>
        <translation>%1 depth</translation>
    </message>
    <message>
        <source>交易</source>
        <translation>Trade</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>代理交易</source>
        <translation>Proxy trade</translation>
    </message>
    <message>
        <source>代理查询</source>
        <translation>Proxy query</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CopyAlertNotifier</name>
    <message>
        <source>Velmora 持仓偏差</source>
        <translation>Velmora position drift</translation>
    </message>
    <message>
        <source>Velmora 复制提醒</source>
        <translation>Velmora copy alert</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CopyDriftPanel</name>
    <message>
        <source>客户</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>合约</source>
        <translation>Contract</translation>
    </message>
    <message>
        <source>应有持仓</source>
        <translation>Expected</translation>
    </message>
    <message>
        <source>实际持仓</source>
        <translation>Held</translation>
    </message>
    <message>
        <source>偏差</source>
        <translation>Drift</translation>
    </message>
    <message>
        <source>补齐</source>
        <translation>Close drift</translation>
    </message>
    <message>
        <source>以市价%1 %2 %3 手，补齐 %4 的持仓偏差？</source>
        <translation>%1 %2 %3 lots at market to close the drift of %4?</translation>
    </message>
    <message>
        <source>买入</source>
        <translation>Buy</translation>
    </message>
    <message>
        <source>卖出</source>
        <translation>Sell</translation>
    </message>
</context>
<context>
    <name>velmora::ui::CopyLedgerPanel</name>
    <message>
        <source>导出复制记录...</source>
        <translation>Export copy ledger...</translation>
    </message>
    <message>
        <source>已导出 %1 条复制记录。</source>
        <translation>Exported %1 copy records.</translation>
    </message>
    <message>
        <source>导出失败：</source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>导出复制记录</source>
        <translation>Export copy ledger</translation>
    </message>
    <message>
        <source>起始日期：</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>结束日期：</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>复制记录.csv</source>
        <translation>copy-ledger.csv</translation>
    </message>
</context>
<context>
    <name>velmora::ui::LedgerUnlockDialog</name>
    <message>
        <source>新建复制记录后，原复制记录改名保留但不再使用：当天已复制过的成交在服务器再次回报时可能会被再次复制。
确定要新建复制记录吗？</source>
        <translation>A new copy ledger keeps the old one under a new name but no longer uses it: fills already copied today may be copied again when the server reports them again.
Create a new copy ledger?</translation>
    </message>
    <message>
        <source>以前的密码：</source>
        <translation>Previous password:</translation>
    </message>
    <message>
        <source>用以前的密码打开</source>
        <translation>Open with the previous password</translation>
    </message>
    <message>
        <source>新建复制记录...</source>
        <translation>New copy ledger...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入以前的密码！</source>
        <translation>Enter the previous password!</translation>
    </message>
    <message>
        <source>该密码无法打开复制记录文件，请检查后重试。</source>
        <translation>This password does not open the copy ledger; check it and try again.</translation>
    </message>
    <message>
        <source>无法新建复制记录文件。</source>
        <translation>The new copy ledger file could not be created.</translation>
    </message>
</context>
<context>
    <name>velmora::ui::MainWindow</name>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>历史委托</source>
        <translation>Order history</translation>
    </message>
    <message>
        <source>历史订单查询</source>
        <translation>Order history search</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关于 Velmora(&amp;A)...</source>
        <translation>&amp;About Velmora...</translation>
    </message>
    <message>
        <source>usr/&lt;用户&gt;/shortcuts.ini</source>
        <translation>usr/&lt;user&gt;/shortcuts.ini</translation>
    </message>
    <message>
        <source>登录后才能查询历史委托。</source>
        <translation>Log in to see the order history.</translation>
    </message>
    <message>
        <source>登录后才能查询历史订单。</source>
        <translation>Log in to search the order history.</translation>
    </message>
    <message>
        <source>  交易</source>
        <translation>  Trading</translation>
    </message>
    <message>
        <source>  补单</source>
        <translation>  Replenish</translation>
    </message>
    <message>
        <source>欢迎使用 Velmora</source>
        <translation>Welcome to Velmora</translation>
    </message>
    <message>
        <source>注销</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>使用指南</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>确定要注销并回到登录窗口吗？</source>
        <translation>Log out and return to the login window?</translation>
    </message>
    <message>
        <source>显示交易面板</source>
        <translation>Show the trading panel</translation>
    </message>
    <message>
        <source>显示或隐藏补单系统</source>
        <translation>Show or hide the replenishment console</translation>
    </message>
</context>
<context>
    <name>velmora::ui::SearchResultModel</name>
    <message>
        <source>合约号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>合约名</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>velmora::ui::ShortcutsDialog</name>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>(未设置)</source>
        <translation>(not set)</translation>
    </message>
    <message>
        <source>在 %1 的 [shortcuts] 中修改，下次登录生效。</source>
        <translation>Change them in [shortcuts] of %1; they apply from the next login.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>全部撤单</source>
        <translation>Cancel all</translation>
    </message>
    <message>
        <source>全部平仓</source>
        <translation>Close all</translation>
    </message>
    <message>
        <source>以对手价买入</source>
        <translation>Buy at the ask</translation>
    </message>
    <message>
        <source>以对手价卖出</source>
        <translation>Sell at the bid</translation>
    </message>
    <message>
        <source>定位到下单</source>
        <translation>Go to the ticket</translation>
    </message>
</context>
<context>
    <name>velmora::ui::UserGuideDialog</name>
    <message>
        <source>使用指南</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
