// orzu-dict-bench: the latency and throughput of a DICT server, seen from
// loopback clients.
//
//   orzu-dict-bench --port P --words FILE [--command define|lev|status]
//                   [--connections 1,16,64] [--requests N] [--host ADDR]
//
// For each number of connections, that many clients connect at once, each
// on its own thread, and send --requests commands one after the other
// ("DEFINE * WORD" or "MATCH * lev WORD", the words of FILE in turn, each
// client starting elsewhere in the list; or "STATUS", a one-line answer that
// costs a server next to nothing, which shows what the loopback and the
// client themselves cost), reading each whole answer before
// the next. Prints one line per number of connections: the median and the
// 99th percentile of the request times in microseconds, requests per second
// over the whole run, and how many answers found something. The same
// program measures any server, so two servers are compared on equal terms.
#include <CLI/CLI.hpp>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

class DictClient {
 public:
  DictClient(const std::string& host, unsigned short port) : socket_(io_) {
    socket_.connect({asio::ip::make_address(host), port});
    socket_.set_option(tcp::no_delay(true));
    // A server that stops answering fails the request instead of the run.
    const timeval timeout{10, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (!line().starts_with("220")) throw std::runtime_error("the server refused the connection");
  }

  // Sends one command and reads its whole answer; true when it found
  // something (150 or 152) or gave its status (210).
  bool ask(const std::string& command) {
    asio::write(socket_, asio::buffer(command));
    bool found = false;
    bool in_text = false;
    while (true) {
      const std::string text = line();
      if (in_text) {
        in_text = text != ".";
        continue;
      }
      const std::string code = text.substr(0, 3);
      if (code == "150" || code == "152" || code == "210") found = true;
      if (code == "151" || code == "152") {
        in_text = true;
      } else if (code != "150") {
        return found;
      }
    }
  }

 private:
  std::string line() {
    // Acknowledge at once: a server that writes an answer in several small
    // pieces would otherwise wait out the delayed acknowledgement (40 ms)
    // on every request, which measures the kernel, not the server.
    const int on = 1;
    setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    const std::size_t size = asio::read_until(socket_, buffer_, "\r\n");
    std::string text(asio::buffers_begin(buffer_.data()),
                     asio::buffers_begin(buffer_.data()) + static_cast<std::ptrdiff_t>(size) - 2);
    buffer_.consume(size);
    return text;
  }

  asio::io_context io_;
  tcp::socket socket_;
  asio::streambuf buffer_;
};

struct RunFigures {
  double median_us = 0;
  double p99_us = 0;
  double per_second = 0;
  std::size_t found = 0;
  std::size_t requests = 0;
  std::size_t failed = 0;  // connections that failed part-way
};

RunFigures run(const std::string& host, unsigned short port, const std::vector<std::string>& words,
               const std::string& command, int connections, int requests) {
  std::vector<std::vector<double>> times(static_cast<std::size_t>(connections));
  std::atomic<std::size_t> found{0};
  std::atomic<std::size_t> failed{0};
  const auto run_client = [&](int c) {
    DictClient client(host, port);
    std::vector<double>& mine = times[static_cast<std::size_t>(c)];
    mine.reserve(static_cast<std::size_t>(requests));
    for (int r = 0; r < requests; ++r) {
      const std::string& word =
          words[(static_cast<std::size_t>(c) * 7919 + static_cast<std::size_t>(r)) % words.size()];
      const std::string line =
          command == "status"
              ? std::string("STATUS\r\n")
              : (command == "lev" ? "MATCH * lev \"" : "DEFINE * \"") + word + "\"\r\n";
      const Clock::time_point sent = Clock::now();
      if (client.ask(line)) ++found;
      mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
  };
  std::vector<std::thread> clients;
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&, c] {
      try {
        run_client(c);
      } catch (const std::exception&) {
        ++failed;  // the connection's remaining requests are not counted
      }
    });
  }
  for (std::thread& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (const std::vector<double>& mine : times) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  RunFigures figures;
  if (all.empty()) all.push_back(0);
  figures.requests = all.size();
  figures.median_us = all[all.size() / 2];
  figures.p99_us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  figures.per_second = static_cast<double>(all.size()) / seconds;
  figures.found = found.load();
  figures.failed = failed.load();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("orzu-dict-bench: DICT request times and throughput on loopback");
  std::string host = "127.0.0.1";
  unsigned short port = 2628;
  std::string words_file;
  std::string command = "define";
  std::vector<int> connections = {1, 16, 64};
  int requests = 2000;
  std::string label = "server";
  app.add_option("--host", host, "Server address");
  app.add_option("--port", port, "Server port")->required();
  app.add_option("--words", words_file, "One word per line")->required();
  app.add_option("--command", command, "define, lev or status")
      ->check(CLI::IsMember({"define", "lev", "status"}));
  app.add_option("--connections", connections, "Numbers of connections")->delimiter(',');
  app.add_option("--requests", requests, "Requests per connection")->check(CLI::Range(1, 10000000));
  app.add_option("--label", label, "Name of the server in the output");
  CLI11_PARSE(app, argc, argv);

  std::vector<std::string> words;
  std::ifstream file(words_file);
  for (std::string word; std::getline(file, word);) {
    if (!word.empty()) words.push_back(word);
  }
  if (words.empty()) {
    std::cerr << "orzu-dict-bench: no words in " << words_file << '\n';
    return 2;
  }
  try {
    for (const int count : connections) {
      const RunFigures figures = run(host, port, words, command, count, requests);
      std::printf("| %s | %s | %d | %.0f | %.0f | %.0f | %zu/%zu%s |\n", label.c_str(),
                  command == "lev" ? "MATCH lev" : (command == "status" ? "STATUS" : "DEFINE"),
                  count, figures.median_us,
                  figures.p99_us, figures.per_second, figures.found, figures.requests,
                  figures.failed > 0
                      ? (", " + std::to_string(figures.failed) + " connections failed").c_str()
                      : "");
      std::fflush(stdout);
    }
  } catch (const std::exception& error) {
    std::cerr << "orzu-dict-bench: " << error.what() << '\n';
    return 3;
  }
  return 0;
}
