// A process that stages analytics as a web process does (the helper's consumer, its staging file), driven line by
// line from standard input: "track <name>", "flush", "quit". Each command is answered with "done" on standard
// output once it ran.
#include "DefaultConsumer.h"
#include "HttpSender.h"
#include "Sdk.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace sensors_analytics;

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    HttpSender::SetCaFile(argv[3]);
    const auto factory = [](const ConsumerOptions& o) { return std::unique_ptr<Consumer>(new DefaultConsumer(o)); };
    if (!Sdk::Init(argv[1], argv[2], "stager", false, 100, factory))
        return 3;
    std::printf("done\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (line.compare(0, 6, "track ") == 0) {
            Properties properties;
            properties.SetString("n", line.substr(6));
            Sdk::Track("e", properties);
        } else if (line == "flush") {
            Sdk::Flush();
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}
