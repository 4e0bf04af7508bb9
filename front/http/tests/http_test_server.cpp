// A server for the tests that talk HTTP from outside (the browser, the
// API's description, the load test): the HTTP front alone, on loopback, on
// a port the system picks, until standard input closes.
//
//   http_test_server --db PATH [--cors-origin ORIGIN] [--allow-raw]
// Prints "http://127.0.0.1:PORT" and a line feed once it listens.
#include <boost/asio/io_context.hpp>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "front/http/http_server.h"

int main(int argc, char** argv) {
  using namespace orzu;
  std::optional<std::string> database;
  http::HttpSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--db" && i + 1 < argc) {
      database = argv[++i];
    } else if (argument == "--cors-origin" && i + 1 < argc) {
      settings.cors_origins.push_back(argv[++i]);
    } else if (argument == "--allow-raw") {
      settings.allow_raw = true;
    } else {
      std::cerr << "http_test_server: unknown argument " << argument << '\n';
      return 2;
    }
  }
  const cli::ComponentObject object(database);
  const http::ComponentObjectCalls calls(object, database);
  const http::HttpResponder responder(calls, settings);
  boost::asio::io_context context;
  auto server = std::make_shared<http::HttpServer>(
      context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0),
      responder, http::TransportLimits{});
  server->start();
  std::cout << "http://127.0.0.1:" << server->local_endpoint().port() << std::endl;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back([&] { context.run(); });
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  server->stop();
  server.reset();
  for (std::thread& worker : workers) worker.join();
  return 0;
}
