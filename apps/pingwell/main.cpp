// pingwell: ranks the servers of an installed list by TCP connect time and
// writes the arranged list the client reads. Usage:
//   pingwell "MODE;INSTALLED_LIST;ARRANGED_LIST"
#include <iostream>
#include <string>

#include "client/deploy/speed_test.h"

int main(int argc, char** argv) {
  // The client passes one argument; a shell may have split a path with
  // spaces, so the pieces are joined again.
  std::string argument;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) argument += ' ';
    argument += argv[i];
  }
  return velmora::deploy::runSpeedTest(argument, std::cerr);
}
