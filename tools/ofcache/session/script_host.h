// The script host: one plug-in object of either flavour, driven by JSON lines. Each input line
// is a call ["method", args...] or a directive ["#name", args...]; each answer is one JSON object
// line {"ok", "result", "lastErr", "notices"}, with "output" added when the call wrote to
// standard output (or {"ok": false, "error"} for a line it could not take). Drives the same
// libraries the plug-ins link. The NPAPI object also takes the instance directives of
// npapi_driver.h (#new, #destroy, #use, #default), so that scenarios run alike through both.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "directives.h"
#include "host_options.h"
#include "platform/fakes/fake_desktop.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/recording_notices.h"
#include "platform/fakes/recording_output.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"

namespace ofc {

class ScriptHost : private DirectiveSession {
 public:
  // Activates the object the way its binding does at creation.
  explicit ScriptHost(const HostOptions& options);
  ~ScriptHost();

  // One input line in, one answer line out (without its line end).
  std::string handleLine(const std::string& line);

 private:
  // Waits for the heartbeat's next completed cycle (waking it early when it is pausing); the
  // number of cycles completed so far.
  unsigned awaitHeartbeatCycle();
  // NPAPI: the scriptable object of the current instance.
  NpapiMethods& object();
  // The page of --page-url, or no page, for the site-lock.
  PageSiteSource pageSiteSource() const;
  // The directives, carried out on the object of either flavour: the clock is --clock's, the
  // store folder the object's, the instances NPAPI's.
  void advanceSeconds(int64_t seconds) override;
  void answerBoxesWith(int button) override;
  void writeUpdateStatus(int status) override;
  bool getProperty(const std::string& name, AnswerJson& result) override;
  bool setProperty(const std::string& name, const AnswerJson& value) override;
  bool hasInstances() const override;
  AnswerJson invokeDefault(const AnswerJson& args, bool& ok) override;
  void newInstance(const ElementParameters& parameters) override;
  void destroyInstance(std::optional<size_t> index) override;
  bool useInstance(size_t index) override;
  // #heartbeat, and the fake desktop's directives.
  bool otherDirective(const std::string& name, const AnswerJson& args, AnswerJson& result) override;

  std::unique_ptr<FixedClock> fixedClock_;
  RecordingNotices notices_;
  RecordingOutput output_;
  std::unique_ptr<Folders> folders_;
  std::unique_ptr<FakeDesktop> desktop_;
  std::unique_ptr<ProcessState> process_;
  std::unique_ptr<ControlMethods> control_;
  // NPAPI: one object per instance, null once destroyed; calls go to the current one.
  std::vector<std::unique_ptr<NpapiMethods>> objects_;
  size_t current_ = 0;
  PageSite pageSite_;  // the page every object of the session is on
};

}  // namespace ofc
