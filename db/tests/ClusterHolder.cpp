// cluster_holder: starts a cluster of its own as a test does (KVTest::PrivateCluster), prints
// "cluster: <the cluster's folder>" on a line and holds the cluster until its standard input ends.
#include <iostream>
#include <string>

#include "PrivateCluster.h"

int main()
{
    KVTest::PrivateCluster cluster;
    std::cout << "cluster: " << cluster.get("DIR") << std::endl;
    for (std::string line; std::getline(std::cin, line);)
    {
    }
    return 0;
}
