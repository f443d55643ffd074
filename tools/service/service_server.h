// The service: the HTTP server with every route, the proxy gate and the
// faults applied before routing, and the access log written after every
// answer.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "tools/service/access_log.h"
#include "tools/service/content_catalogue.h"
#include "tools/service/faults.h"
#include "tools/service/proxy_gate.h"
#include "tools/service/service_options.h"
#include "tools/service/stop_signal.h"
#include "tools/service/upload_store.h"

namespace tav::service {

class ServiceServer {
 public:
  explicit ServiceServer(const ServiceOptions& options);

  // Opens the logs and folders and binds the port; the bound port, or -1
  // with a reason.
  int Bind(std::string* error);
  // Serves until Stop.
  bool Run();
  // From any thread, also before Run has begun to listen.
  void Stop();

 private:
  httplib::Server::HandlerResponse BeforeRouting(const httplib::Request& req,
                                                 httplib::Response& res);

  ServiceOptions options_;
  ContentCatalogue catalogue_;
  ProxyGate proxy_gate_;
  FaultSet faults_;
  AccessLog access_log_;
  UploadStore uploads_;
  StopSignal stop_;
  std::mutex run_mutex_;
  std::condition_variable run_ended_changed_;
  bool run_ended_ = false;  // guarded by run_mutex_
  httplib::Server server_;
};

}  // namespace tav::service
