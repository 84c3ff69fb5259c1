// 云帆桌伴: plays niuniu card tables unattended in a separate game client.
#include "app/application.h"

int main() {
  yunfan::Application application;
  return application.Run();
}
