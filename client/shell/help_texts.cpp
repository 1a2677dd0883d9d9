/*
 * Supplies the program's version text and a fixed table of ten linked libraries, each with its
 * licence and use, which callers read as a span over that static table.
 */
#include "client/shell/help_texts.h"

#include <array>

#ifndef VELMORA_VERSION
// Builds that don't define VELMORA_VERSION report this text as their version.
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora::shell {

namespace {

constexpr std::array<LinkedLibrary, 10> kLibraries{{
    {"Qt 6", "LGPL-3.0", "窗口、控件和图表（动态链接）"},
    {"SQLCipher", "BSD-3-Clause", "加密的订单数据库"},
    {"OpenSSL", "Apache-2.0", "AES、SHA-256 和 base64"},
    {"libcurl", "curl (MIT 类)", "行情和交易日历的 HTTP 服务"},
    {"jansson", "MIT", "JSON 解析和生成"},
    {"gSOAP", "GPL-2.0+ (含 OpenSSL 例外) 或 gSOAP 公共许可证", "K线和服务器时间的 SOAP 服务"},
    {"Asio", "BSL-1.0", "TCP 连接"},
    {"CLI11", "BSD-3-Clause", "命令行参数"},
    {"spdlog", "MIT", "日志"},
    {"fmt", "MIT", "spdlog 的文本格式化"},
}};

}  // namespace

std::string_view programVersion() {
  return VELMORA_VERSION;
}

std::span<const LinkedLibrary> linkedLibraries() {
  return kLibraries;
}

}  // namespace velmora::shell
