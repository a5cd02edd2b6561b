// A small node-graph model: a graph owns a list of nodes; a node has named input and
// output ports (named after the fields they stand for); an output connects to inputs
// and each side keeps its connections in the order they were made. Asked for the value
// of a port, a node answers none unless it says otherwise.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class NodeGraph;

class NodePort {
public:
    enum class Direction { Input, Output };

    NodePort(Node* node, std::string fieldName, Direction direction)
        : mNode(node), mFieldName(std::move(fieldName)), mDirection(direction) {}
    ~NodePort() { ClearConnections(); }
    NodePort(const NodePort&) = delete;
    NodePort& operator=(const NodePort&) = delete;

    Node* node() const { return mNode; }
    const std::string& fieldName() const { return mFieldName; }
    bool IsInput() const { return mDirection == Direction::Input; }
    bool IsOutput() const { return mDirection == Direction::Output; }
    bool IsConnected() const { return !mConnections.empty(); }
    int ConnectionCount() const { return static_cast<int>(mConnections.size()); }
    // The port at the other end of connection i, in connection order; null outside.
    NodePort* GetConnection(int i) const;
    // Connects an output to an input (either way round); false for two ports of one
    // direction, a port of the same node or a pair already connected.
    bool Connect(NodePort* other);
    void Disconnect(NodePort* other);
    void ClearConnections();

private:
    Node* mNode;
    std::string mFieldName;
    Direction mDirection;
    std::vector<NodePort*> mConnections;
};

class Node {
public:
    Node() = default;
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The port of that field name, null when the node has none.
    NodePort* GetPort(std::string_view fieldName) const;
    const std::vector<std::unique_ptr<NodePort>>& Ports() const { return mPorts; }

    // The value handed on through `port`.
    virtual std::any GetValue(const NodePort& port) const { return {}; }

    NodeGraph* graph = nullptr;

protected:
    NodePort* AddInput(std::string fieldName);
    NodePort* AddOutput(std::string fieldName);

private:
    std::vector<std::unique_ptr<NodePort>> mPorts;
};

class NodeGraph {
public:
    NodeGraph() = default;
    virtual ~NodeGraph();
    NodeGraph(const NodeGraph&) = delete;
    NodeGraph& operator=(const NodeGraph&) = delete;

    template <class T>
    T* AddNode() {
        auto node = std::make_unique<T>();
        T* raw = node.get();
        raw->graph = this;
        nodes.push_back(std::move(node));
        return raw;
    }

    // In list order; an entry may be empty (a node that could not be made).
    std::vector<std::unique_ptr<Node>> nodes;
};

}  // namespace engine
