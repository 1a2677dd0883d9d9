// gsoap ns1 service name: KLineService
// gsoap ns1 service style: document
// gsoap ns1 service encoding: literal
// gsoap ns1 service namespace: urn:velmora:kline
#import "stl.h"
int ns1__onemin(int sdate, int edate, std::string type, std::string& result);
int ns1__threemin(int sdate, int edate, std::string type, std::string& result);
int ns1__fivemin(int sdate, int edate, std::string type, std::string& result);
int ns1__tenmin(int sdate, int edate, std::string type, std::string& result);
int ns1__fifteenmin(int sdate, int edate, std::string type, std::string& result);
int ns1__thirtymin(int sdate, int edate, std::string type, std::string& result);
int ns1__sixtymin(int sdate, int edate, std::string type, std::string& result);
int ns1__oneday(int sdate, int edate, std::string type, std::string& result);
