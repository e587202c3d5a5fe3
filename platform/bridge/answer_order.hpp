#pragma once
// Page calls that run at once are answered in the order in which they arrive, also when some of
// them leave their work to a lane (files, the keychain): an answer that is ready waits for the
// answers of the calls before it. Each such call takes a turn when it is dispatched; its answer
// is delivered in turn, from whichever thread completes the queue's head. A call whose answer is
// already ready when its turn comes is delivered at once, on the dispatching thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace quorath {

class AnswerOrder {
 public:
  using Turn = std::uint64_t;

  Turn take_turn();
  // Runs `deliver` once every turn taken before `turn` has delivered.
  void deliver_in_turn(Turn turn, std::move_only_function<void()> deliver);

 private:
  std::mutex m_mutex;
  Turn m_next_turn{0};
  Turn m_next_to_deliver{0};
  bool m_delivering{false};
  std::map<Turn, std::move_only_function<void()>> m_ready;
};

// The order of the program's page calls; backends that answer some calls themselves (a
// malformed request, say) take their turns here too.
AnswerOrder& page_answer_order();

} // namespace quorath
