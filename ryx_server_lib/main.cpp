#include "ryx_server_lib/ServerApplication.h"
#include "ryx_server_lib/Utf8.h"

#include <csignal>
#include <vector>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server
    std::vector<std::u16string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(ryx_server::wide(argv[i]));
    return ryx_server::serverMain(argc, args.data());
}
