#include "cli/drive_report.h"

#include "cli/enum_names.h"
#include "cli/json_writer.h"

namespace pelorin::cli {

std::string DrivesText(const std::vector<DriveInfo>& drives) {
  std::string text;
  for (const DriveInfo& drive : drives) {
    text += std::string(1, drive.letter) + ": " + drive.vendor + " " + drive.product + ", " +
            std::string(MechanismWords(drive.mechanism)) + ", reads at up to " + std::to_string(drive.maxReadSpeed) +
            "x\n";
    // Words a person reads; the JSON keeps the control's member names for scripts.
    std::string can;
    for (const auto name : drive.capabilities) can += (can.empty() ? "" : ", ") + std::string(CapabilityWords(name));
    text += "   " + (can.empty() ? std::string("says nothing of what it can do") : can) + "\n";
    text += "   read offset: " +
            (drive.offset ? (*drive.offset > 0 ? "+" : "") + std::to_string(*drive.offset) + " samples (remembered)"
                          : std::string("none remembered")) +
            "\n";
    if (!drive.device.empty()) text += "   device: " + drive.device + "\n";
  }
  return text;
}

std::string DrivesJson(const std::vector<DriveInfo>& drives) {
  JsonWriter json;
  json.BeginObject().Key("drives").BeginArray();
  for (const DriveInfo& drive : drives) {
    json.BeginObject().Key("letter").String(std::string(1, drive.letter));
    json.Key("vendor").String(drive.vendor).Key("product").String(drive.product);
    json.Key("capabilities").BeginArray();
    for (const auto name : drive.capabilities) json.String(name);
    json.EndArray();
    json.Key("max_read_speed").Number(drive.maxReadSpeed);
    json.Key("mechanism").String(MechanismName(drive.mechanism));
    json.Key("offset");
    drive.offset ? json.Number(*drive.offset) : json.Null();
    json.Key("device").String(drive.device);
    json.EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

std::string StatusText(const DriveStatusInfo& status) {
  return std::string("drive ") + status.letter + ": " + std::string(DriveStatusName(status.status)) +
         (status.ready ? ", ready" : ", not ready") + ", track " + std::to_string(status.track) + ", position " +
         std::to_string(status.position) + " (" + status.positionMsf + ")\n";
}

std::string StatusJson(const DriveStatusInfo& status) {
  JsonWriter json;
  json.BeginObject().Key("drive").String(std::string(1, status.letter));
  json.Key("status").String(DriveStatusName(status.status)).Key("status_code").Number(status.status);
  json.Key("ready").Bool(status.ready).Key("track").Number(status.track);
  json.Key("position").Number(status.position).Key("msf").String(status.positionMsf).EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
