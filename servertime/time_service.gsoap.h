// gsoap ns1 service name: TimeService
// gsoap ns1 service style: document
// gsoap ns1 service encoding: literal
// gsoap ns1 service namespace: urn:velmora:time
#import "stl.h"
int ns1__current(std::string& result);
