// velmora: the trading client.
#include "apps/velmora/kavendo_app.h"

int main(int argc, char** argv) {
  velmora::app::CKavendoApp app;
  return app.run(argc, argv);
}
