/*
 * Lets containers find the control's event source and connect sinks to it. A connection-point
 * object holds no connections: it checks the sink, wraps it as a host object and passes it to the
 * control's framework connection point, whose cookie goes back to the caller. A cookie from one
 * such object therefore works on another of the same control. The enumerator hands out the single
 * point it was given and tracks whether that has been passed.
 */
#include "com/connection_points.h"

#include <olectl.h>

#include "com/com_control.h"
#include "com/com_guid.h"
#include "com/host_object.h"
#include "com/ref_count.h"
#include "control/pelorin_ids.h"

namespace pelorin::com {
namespace {

class EventConnectionPoint final
    : public SingleInterfaceObject<EventConnectionPoint, IConnectionPoint, IID_IConnectionPoint> {
 public:
  // The same object is held twice: the plain pointer reaches Events(), and the counted one keeps
  // that pointer valid.
  explicit EventConnectionPoint(ComControl& control) : control_(&control), container_(&control) {}

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = ToGuid(kDiidDPelorinEvents);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (container == nullptr) return E_POINTER;
    *container = container_.Copy();
    return S_OK;
  }

  // A sink answers for the event interface, or at least for IDispatch, through which every
  // event arrives.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    ComPtr<IDispatch> events;
    // The specific interface is tried first and IDispatch second. Either answer can be held as
    // IDispatch, since events interfaces of this kind are called through Invoke.
    if (FAILED(sink->QueryInterface(ToGuid(kDiidDPelorinEvents), events.ReceiveVoid())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, events.ReceiveVoid()))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    std::uint32_t connection = 0;
    // What is stored is a wrapper round the sink's dispatch pointer. The cookie stays 0 if the
    // framework refuses.
    if (control_->Events().Advise(WrapHostObject(events.Get()), connection) != automation::kOk) return E_FAIL;
    *cookie = connection;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    return control_->Events().Unadvise(cookie) == automation::kOk ? S_OK : CONNECT_E_NOCONNECTION;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
    if (connections != nullptr) *connections = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Only the last Release deletes it.
  friend SingleInterfaceObject;
  ~EventConnectionPoint() = default;

  ComControl* control_;
  // Keeps the control alive for as long as the point is held.
  ComPtr<IConnectionPointContainer> container_;
};

class ConnectionPointEnumerator final
    : public SingleInterfaceObject<ConnectionPointEnumerator, IEnumConnectionPoints, IID_IEnumConnectionPoints> {
 public:
  // A position of 0 means the point is still to come and 1 means the end, so a copy can start at
  // either.
  ConnectionPointEnumerator(ComPtr<IConnectionPoint> point, ULONG position)
      : point_(std::move(point)), position_(position) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, IConnectionPoint** points, ULONG* fetched) override {
    // A caller asking for several must be told how many it got; one asking for a single point can
    // tell from the result code.
    if (points == nullptr || (wanted > 1 && fetched == nullptr)) return E_POINTER;
    ULONG given = 0;
    if (wanted > 0 && position_ == 0) {
      points[0] = point_.Copy();
      position_ = 1;
      given = 1;
    }
    if (fetched != nullptr) *fetched = given;
    // Next(2) from the start gives one point and S_FALSE, a second call gives none, and Next(0)
    // gives none with S_OK.
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const bool enough = position_ + count <= 1;
    position_ = enough ? position_ + count : 1;
    return enough ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The copy shares the point but has its own position, so advancing one does not move the other.
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new ConnectionPointEnumerator(point_, position_);
    return S_OK;
  }

 private:
  // Only the last Release deletes it.
  friend SingleInterfaceObject;
  ~ConnectionPointEnumerator() = default;

  ComPtr<IConnectionPoint> point_;
  ULONG position_;
};

}  // namespace

// A new object already carries its first reference, so it is attached; the counting constructor
// would add a second that nobody releases.
ComPtr<IConnectionPoint> MakeEventConnectionPoint(ComControl& control) {
  return ComPtr<IConnectionPoint>::Attach(new EventConnectionPoint(control));
}

IEnumConnectionPoints* MakeConnectionPointEnumerator(ComPtr<IConnectionPoint> point) {
  return new ConnectionPointEnumerator(std::move(point), 0);
}

}  // namespace pelorin::com
