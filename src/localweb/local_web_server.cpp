#include "localweb/local_web_server.h"

#include <atomic>
#include <list>
#include <thread>

#include "connection.h"
#include "stop_signal.h"
#include "tcp_listener.h"

namespace tevrak::localweb {

namespace {

// A connection's thread, and whether it has ended (so the accepting thread
// can join it and count only live ones).
struct ConnectionThread {
  std::atomic<bool> finished{false};
  std::jthread thread;
};

}  // namespace

struct LocalWebServer::State {
  State(RequestHandler requestHandler, ServerOptions serverOptions)
      : handler(std::move(requestHandler)), options(serverOptions) {}

  void acceptLoop() {
    std::list<ConnectionThread> connections;
    std::uint64_t nextId = 1;
    while (auto descriptor = listener.accept(stop)) {
      connections.remove_if([](const ConnectionThread& connection) { return connection.finished.load(); });
      if (connections.size() >= options.maxConnections) {
        internal::refuseConnection(std::move(*descriptor), stop);
        continue;
      }
      ConnectionThread& connection = connections.emplace_back();
      connection.thread = std::jthread(
          [this, &connection, id = nextId++](internal::FileDescriptor socket) {
            internal::serveConnection(std::move(socket), id, stop, handler, options.tls.get());
            connection.finished = true;
          },
          std::move(*descriptor));
    }
    // Leaving the scope joins every connection thread; each one sees the
    // stop signal in its next wait.
  }

  RequestHandler handler;
  ServerOptions options;
  internal::StopSignal stop;
  internal::TcpListener listener;
  std::jthread acceptor;
};

LocalWebServer::LocalWebServer(RequestHandler handler, ServerOptions options)
    : state_(std::make_unique<State>(std::move(handler), options)) {
  // The listener is already listening, so connections made from here on
  // wait in its backlog until the thread accepts them.
  state_->acceptor = std::jthread([state = state_.get()] { state->acceptLoop(); });
}

LocalWebServer::~LocalWebServer() {
  state_->stop.raise();
  state_->acceptor.join();
}

std::uint16_t LocalWebServer::port() const noexcept { return state_->listener.port(); }

std::string LocalWebServer::origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

}  // namespace tevrak::localweb
