/*
 * Starts one bus inside a block, keeps a copy of its address, and once the block has destroyed the
 * bus checks that the socket path cut from that address is gone.
 */
#include "Support/PrivateBus.h"

#include <signal.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(PrivateBus, StartsOnASocketOfItsOwnAndStopsByItsId) {
  std::string address;
  {
    PrivateBus bus;
    FERNMOOR_REQUIRE_SERVER(bus);
    address = bus.Address();
    EXPECT_EQ(address.rfind("unix:path=", 0), 0u) << address;
    EXPECT_NE(address.find("guid="), std::string::npos) << address;
  }
  // The socket went with the bus's directory.
  const std::string path = address.substr(10, address.find(',') - 10);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << path;
}

}  // namespace
