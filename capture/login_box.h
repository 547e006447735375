#pragma once
// The program's login box: what a page that asks for HTTP authentication
// (a server's or a proxy's) shows the user. Every such question goes through
// one replaceable service, as message boxes do, so that the program's own
// box or a test's answers can be plugged in without the callers knowing.
//
// The service in force is borrowed, not owned: whoever installs one keeps it
// alive until it is replaced. The default service shows a modal GTK dialog
// when a display can be had, and cancels otherwise. Window thread.

#include <string>

namespace capture {

struct LoginBoxRequest {
  std::string site;   // the origin that asks, "http://host:port"
  std::string realm;  // as the server names it; may be empty
  bool proxy = false; // a proxy asks, not the site
};

struct LoginBoxAnswer {
  bool confirmed = false;  // false: cancelled, the page's refusal is shown
  std::string user;
  std::string password;
};

class LoginBoxService {
 public:
  virtual ~LoginBoxService() = default;
  // Shows the box and returns the user's answer.
  virtual LoginBoxAnswer Show(const LoginBoxRequest& request) = 0;
};

// Asks through the service in force.
LoginBoxAnswer ShowLoginBox(const LoginBoxRequest& request);

// Installs service (nullptr: the default) and returns the one it replaces.
LoginBoxService* InstallLoginBoxService(LoginBoxService* service);

}  // namespace capture
