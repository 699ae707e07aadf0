// Finds the message boxes that this process shows, from a thread of its own, as a person at
// the screen would: each dialog-class window of the process is read (text and caption), then
// answered by pressing a button, so that the call that showed it returns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ofc {

struct SeenBox {
  std::string text;
  // None when the box had the system's default caption, which a box without one gets.
  std::optional<std::string> caption;
};

class BoxWatcher {
 public:
  // Starts watching; learns the system's default caption with a box of its own first.
  BoxWatcher();
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  // The button pressed from now on (1 OK, 2 Cancel); OK on a box without that button.
  void answerWith(int button);
  // The boxes answered since the last take, oldest first.
  std::vector<SeenBox> take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ofc
