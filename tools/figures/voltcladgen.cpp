// Writes Voltclad's level figure into an assets folder: the rigid-part puppet with the preview's look
// (visor, plates, jet pack, the arm cannon on its right forearm) on its own rig names
// ("voltclad_3D_rig:..."), its main box and body, the hand position at the cannon's mouth, the aim IK of
// the cannon arm, its clips and its animator controller. The written JSON is checked in; run again
// after a change here:  voltcladgen <assets folder>
// (build: g++ -std=c++20 -O1 -o voltcladgen tools/figures/voltcladgen.cpp)
#define PREVIEWGEN_NO_MAIN
#include "previewgen.cpp"

namespace {

const std::string kVoltcladRig = "voltclad_3D_rig:";

// Every rig name of the shared pawn becomes Voltclad's own.
std::string Renamed(const std::string& s) {
    std::string out = s;
    for (size_t at = out.find(kRig); at != std::string::npos; at = out.find(kRig, at + kVoltcladRig.size()))
        out.replace(at, kRig.size(), kVoltcladRig);
    return out;
}

void RenameRig(json& j) {
    if (j.is_string()) {
        j = Renamed(j.get<std::string>());
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j) RenameRig(v);
    }
}

json VoltcladLevelFigure() {
    json fig = VoltcladFigure();
    fig["name"] = "Voltclad";
    fig["tag"] = "Player";
    for (json& c : fig["components"]) {
        if (c["type"] == "Duskhand") c["type"] = "Voltclad";
        if (c["type"] == "Animator") c["controller"] = "Anim/Voltclad";
    }
    // Rockets leave the cannon's mouth, just past the muzzle ring.
    json& fore = *FindNode(fig, Bone("Elbow_R"));
    json hand = Node("handPosition", V3(0, -0.38 * kHeroSize, 0));
    hand["id"] = "hand";
    hand.erase("children");
    Children(fore).push_back(hand);
    RenameRig(fig);
    return fig;
}

json RenamedClip(const Clip& clip) {
    json j = clip.ToJson();
    RenameRig(j);
    return j;
}

std::vector<std::pair<std::string, json>> VoltcladClips() {
    std::vector<std::pair<std::string, json>> out;
    const double h = kHeroSize;
    // Idle: the cannon arm held at the ready, a hum of the shoulders (the preview's idle).
    {
        Clip c(1.6, true);
        c.Pos("Root_M", Bob(h, 1.6, -0.008));
        c.SwingZ("Spine1_M", 0, 2).SwingZ("Head_M", -2, 2);
        c.SwingZ("Shoulder_L", -6, -10);
        c.SwingZ("Shoulder_R", 20, 24).SwingZ("Elbow_R", 60, 64);
        out.emplace_back("Voltclad_Idle", RenamedClip(c));
    }
    // Aim: the cannon arm straight out, the other arm bracing it, a firm stance. The aim IK turns it on.
    {
        Clip c(0.8, true);
        c.Rot("Shoulder_R", {{0, 0, 0, 90}}).Rot("Elbow_R", {{0, 0, 0, 0}});
        c.Rot("Shoulder_L", {{0, 0, 0, -20}}).Rot("Elbow_L", {{0, 0, 0, 40}});
        c.SwingZ("Spine1_M", -3, -5).Rot("Head_M", {{0, 0, 0, 3}});
        c.Rot("Hip_L", {{0, 0, 0, -12}}).Rot("Hip_R", {{0, 0, 0, 12}});
        c.Pos("Root_M", {{0, 0, 0.6 * h, 0}});
        out.emplace_back("Voltclad_Aim", RenamedClip(c));
    }
    // Happy: hops with the cannon thrown up, the other fist pumping.
    {
        Clip c(0.6, true);
        c.Pos("Root_M", Bob(h, 0.6, 0.07));
        c.SwingZ("Shoulder_R", 160, 140).SwingZ("Elbow_R", 0, 10);
        c.SwingZ("Shoulder_L", -150, -120).SwingZ("Elbow_L", -30, 10);
        c.SwingZ("Head_M", -6, 6);
        c.SwingZ("Hip_L", -6, -12).SwingZ("Hip_R", 6, 12);
        out.emplace_back("Voltclad_Happy", RenamedClip(c));
    }
    // Angry: stamping, the cannon shaken at the sky, the head going side to side.
    {
        Clip c(0.8, true);
        c.Pos("Root_M", Bob(h, 0.8, -0.02, 2));
        c.Rot("Shoulder_R", {{0, 0, 0, 130}, {0.2, 0, 0, 150}, {0.4, 0, 0, 130}, {0.6, 0, 0, 150}, {0.8, 0, 0, 130}});
        c.Rot("Shoulder_L", {{0, 0, 0, -38}}).Rot("Elbow_L", {{0, 0, 0, 85}});
        c.Rot("Head_M", {{0, 0, -15, 0}, {0.2, 0, 15, 0}, {0.4, 0, -15, 0}, {0.6, 0, 15, 0}, {0.8, 0, -15, 0}});
        c.Rot("Hip_L", {{0, 0, 0, 0}, {0.2, 0, 0, -15}, {0.4, 0, 0, 0}});
        out.emplace_back("Voltclad_Angry", RenamedClip(c));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: voltcladgen <assets folder>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    bool ok = Write(assets / "Prefabs" / "Figures" / "Voltclad.json", VoltcladLevelFigure());
    for (const auto& [name, clip] : VoltcladClips()) ok = Write(assets / "Anim" / "Clips" / (name + ".json"), clip) && ok;
    ok = Write(assets / "Anim" / "Voltclad.json",
               Controller({State("Aim", "Voltclad_Aim", "IsAim"), State("Happy", "Voltclad_Happy", "IsHappy"),
                           State("Angry", "Voltclad_Angry", "IsAngry"), State("Idle", "Voltclad_Idle", "IsIdle")})) &&
         ok;
    return ok ? 0 : 1;
}
