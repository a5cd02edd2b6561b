/*
 * Links ports in pairs: each connection is stored as a plain pointer on both ports, and connecting
 * or disconnecting updates both sides together. That symmetry lets a port being destroyed remove
 * itself from its peers.
 */
#include "engine/NodeGraph.h"

#include <algorithm>

namespace engine {

NodePort* NodePort::GetConnection(int i) const {
    if (i < 0 || i >= ConnectionCount()) return nullptr;
    return mConnections[static_cast<size_t>(i)];
}

bool NodePort::Connect(NodePort* other) {
    // Checking one side for a duplicate is enough, because links are made and removed in pairs.
    if (!other || other->mDirection == mDirection || other->mNode == mNode) return false;
    if (std::find(mConnections.begin(), mConnections.end(), other) != mConnections.end()) return false;
    mConnections.push_back(other);
    other->mConnections.push_back(this);
    return true;
}

void NodePort::Disconnect(NodePort* other) {
    if (!other) return;
    std::erase(mConnections, other);
    std::erase(other->mConnections, this);
}

// Each Disconnect shortens the list being tested, which ends the loop.
void NodePort::ClearConnections() {
    while (!mConnections.empty()) Disconnect(mConnections.back());
}

NodePort* Node::GetPort(std::string_view fieldName) const {
    for (const auto& port : mPorts) {
        if (port->fieldName() == fieldName) return port.get();
    }
    return nullptr;
}

NodePort* Node::AddInput(std::string fieldName) {
    // Ports are allocated singly, so pointers to them stay valid when the vector grows.
    mPorts.push_back(std::make_unique<NodePort>(this, std::move(fieldName), NodePort::Direction::Input));
    return mPorts.back().get();
}

NodePort* Node::AddOutput(std::string fieldName) {
    mPorts.push_back(std::make_unique<NodePort>(this, std::move(fieldName), NodePort::Direction::Output));
    return mPorts.back().get();
}

// Ports drop their connections as they go, so nodes may go in any order.
NodeGraph::~NodeGraph() = default;

}  // namespace engine
