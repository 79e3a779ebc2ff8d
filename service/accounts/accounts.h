#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/accounts/appup.h"
#include "service/accounts/challenge_store.h"
#include "service/accounts/mail.h"
#include "service/accounts/password.h"
#include "service/config.h"
#include "service/storage/storage.h"
#include "service/wire/https_server.h"
#include "service/wire/limit_log.h"
#include "service/wire/window_counter.h"
#include "service/wire/worker.h"

namespace service {

class Hub;

struct AccountsContext {
    Storage& storage;
    const Config& config;
    const Clock& clock;
    LimitLog& limits;
    LogFn log;
    // Runs `f` with the hub under the service's lock (answers that come after the fact).
    std::function<void(const std::function<void(Hub&)>& f)> with_hub;
};

// Where a device that got in connects, and where the links in mail lead. Set before serving.
struct AccountsEndpoints {
    std::string udp_host;
    int udp_port = 0;
    std::string link_base;  // "https://HOST:PORT/"
    std::function<void(const SessionRow&, const std::vector<std::string>&)> adopt;
};

// Guests, members and their mail. Results by state:
//
// "IamANewUser" (picture for a new guest, bound to the device "d"): 0 with `cap`; 1 when the
//   picture cannot be made or the address asks too often; 10 (server_msg 2) for an old client.
// "IamANewUser2": 0 a new guest with the hand-over of a bootstrap; 3 the answer was wrong, used up,
//   expired or never asked for, with a new picture in `cap`; 4 the sid is taken (new keys);
//   1 server error or too many pictures; 10 old client.
// "signin": 0 the hand-over with `admin`; 3 unknown address, wrong password, or too many failures
//   for the address or the client address (all alike); 5 malformed address; 6 suspended (`ttl`
//   the end in server ms, -1 open-ended); 7 this device is barred from the account; 4 sid taken;
//   1 server error; 10 old client.
// "forgotpassword" (picture bound to the sid): 0 with `cap`; 1; 10.
// "forgotPassword": 0 reset mail sent; 3 malformed address (new `cap`); 4 not a member (new
//   `cap`); 5 a reset mail went out less than a while ago; 6 wrong answer (new `cap`); 7 no
//   picture for this sid (used up or expired: fetch another); 8 the mail could not be sent;
//   1 server error; 10 old client.
// "signup" (datagram): 1 accepted (confirmation mail sent); 3 registration closed; 4 malformed
//   address; 5 password not 8 to 20 characters; 6 this guest's registration waits (`email`);
//   7 the address waits for another's confirmation; 8 already a member; 9 server error or mail
//   failure; 10 the address belongs to a member. While the mail is on its way 11 is pushed (and
//   pushed again every couple of seconds), then the answer follows with the request's cc.
// "am_i_a_member" (datagram): member 1 once the user has a confirmed address.
// "change_pass" (datagram: pass, pass_new): "change_pass" once the current password verified and
//   the new one (8 to 20 characters) is set; "change_pass_3" otherwise, also for a guest and past
//   the failure limit (as for sign-in, per user). The work runs on the worker; the answer follows.
// Pages: GET confirm?t= confirms a registration; GET reset?t= shows the new-password form and
// POST reset sets it. Tokens are single-use and expire.
class Accounts {
public:
    explicit Accounts(AccountsContext ctx);
    ~Accounts();
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

    static constexpr std::size_t kQueuedJobs = 64;  // registrations and password changes waiting

    void install(Hub& hub);
    void set_endpoints(AccountsEndpoints endpoints);
    void add_routes(HttpsRoutes& routes);
    void stop();

    HttpReply new_user_challenge(const FormFields& form, const std::string& remote);
    HttpReply new_user(const FormFields& form, const std::string& remote);
    HttpReply signin(const FormFields& form, const std::string& remote);
    HttpReply reset_challenge(const FormFields& form, const std::string& remote);
    HttpReply reset_request(const FormFields& form, const std::string& remote);
    PageReply confirm_page(const FormFields& query);
    PageReply reset_page(const FormFields& query);
    PageReply reset_submit(const FormFields& form);

private:
    struct SignupJob;
    struct PasswordJob;
    void install_password_change(Hub& hub);
    void run_password_change(PasswordJob& job);
    std::optional<std::string> issue_challenge(const std::string& holder, const std::string& remote);
    HttpReply with_new_challenge(int res, const std::string& holder, const std::string& remote);
    HttpReply too_old() const;
    void run_signup(SignupJob& job);
    std::string link(const std::string& page, const std::string& token) const;

    AccountsContext ctx_;
    PasswordHasher hasher_;
    ChallengeStore challenges_;
    WindowCounter challenge_rate_;
    WindowCounter failures_by_email_;
    WindowCounter failures_by_address_;
    WindowCounter password_failures_;  // wrong current passwords of a password change, by user
    std::unique_ptr<MailSender> mail_;
    AccountsEndpoints endpoints_;
    SerialWorker worker_;
};

}  // namespace service
