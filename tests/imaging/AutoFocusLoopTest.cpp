#include "imaging/algorithms/AlgorithmClass.h"
#include "CameraFixture.h"
#include "CameraOnStage.h"

#include <opencv2/core.hpp>

#include <cmath>

// The focus search closed over the simulated stage and camera: the camera sees the scene from the
// controller's measured position, blurred by |Z - focus|.
class AutoFocusLoopTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        sandbox->store()->setMotorAxisType(3);
        ASSERT_TRUE(ZMotionSim::loadScenario(R"({"address":"192.168.0.11","resolution":[1000,1000,1000],
                                                 "defaultSpeed":[20000,20000,2000]})"));
        sandbox->store()->setControllerAddress("192.168.0.11");
        stage = theStage();
        ASSERT_EQ(stage->open(), 1);
        ToupcamSim::setFrameSize(160, 120);
        ToupcamSim::setFrameRate(200);
        bindCameraSceneToControllerStage();
        // Each pause of a grab lasts until two new frames were pulled, so the grab sees the
        // scene where the stage now stands.
        ownCamera->grabPause = [](int) {
            const int seen = ToupcamSim::framesAnnounced();
            TestSupport::waitFor([seen] { return ToupcamSim::framesAnnounced() >= seen + 2; });
        };
        camera()->openCamera(0);
    }
    MovingPlatform *stage = nullptr;
};

TEST_F(AutoFocusLoopTest, FindsTheFocusFromAboveAndBelow)
{
    for (double focus : {0.1, -0.1}) {
        SCOPED_TRACE(focus);
        ZMotionSim::placeAxis(2, 0.0);
        ToupcamSim::setFocus(focus, 150.0, 1000.0);
        AlgorithmClass algorithms(stage, camera());
        ASSERT_TRUE(algorithms.autoFocus(100, 0.004));
        // The frame member holds the last frame the search scored.
        EXPECT_EQ(algorithms.image().size(), cv::Size(160, 120));
        EXPECT_EQ(algorithms.image().type(), CV_8UC3);
        ASSERT_TRUE(TestSupport::waitFor([this] { return !stage->isMoving(); }));
        EXPECT_LE(std::fabs(ZMotionSim::positionMm(2) - focus), 0.004 + 1e-9) << ZMotionSim::positionMm(2);
    }
}
