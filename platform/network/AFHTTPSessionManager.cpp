/*
 * Wraps the operation manager so that each request is represented by a task with a number, a state
 * and a kept response. GET and POST pass a small starter function to run, which lists the task,
 * starts the operation through the client and links the two. When the exchange ends, the wrapped
 * blocks store the outcome in the task, take it off the list and then call the caller's block. The
 * mutex guards the list and the counter, not the fields of a task.
 */
#include "platform/network/AFHTTPSessionManager.h"

#include <algorithm>

// Completion wins over cancellation: a cancelled task reads Canceling until its failure block has
// been entered, then Completed. An operation that is already gone without completion reads as
// Running.
NSURLSessionDataTask::State NSURLSessionDataTask::state() const {
  if (completed_) return State::Completed;
  auto operation = operation_.lock();
  return operation && operation->isCancelled() ? State::Canceling : State::Running;
}

std::optional<NSHTTPURLResponse> NSURLSessionDataTask::response() const {
  // After the end the stored copy answers, since the weak operation pointer may have expired by
  // then.
  if (completed_) return response_;
  auto operation = operation_.lock();
  return operation ? operation->response() : std::nullopt;
}

void NSURLSessionDataTask::cancel() {
  if (auto operation = operation_.lock()) operation->cancel();
}

std::shared_ptr<AFHTTPSessionManager> AFHTTPSessionManager::manager() { return std::make_shared<AFHTTPSessionManager>(); }

AFHTTPSessionManager::AFHTTPSessionManager() : client_(AFHTTPRequestOperationManager::manager()) {}

void AFHTTPSessionManager::setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer) {
  client_->setRequestSerializer(std::move(serializer));
}

void AFHTTPSessionManager::setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer) {
  client_->setResponseSerializer(std::move(serializer));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::run(const Start& start, SuccessBlock success,
                                                                FailureBlock failure) {
  auto task = std::make_shared<NSURLSessionDataTask>();
  {
    // Numbering and listing share one lock, so concurrent calls get distinct identifiers: 1, 2, 3
    // and so on for each manager. The task is listed before the start so that finished can find
    // it, and the lock is dropped before foreign code runs.
    std::lock_guard lock(mutex_);
    task->identifier_ = nextIdentifier_++;
    tasks_.push_back(task);
  }
  // The blocks hold the task until the exchange ends; the manager may go first.
  std::weak_ptr<AFHTTPSessionManager> weak = weak_from_this();
  task->operation_ = start(
      [weak, task, success](const std::shared_ptr<AFHTTPRequestOperation>& operation, const AFResponseObject& object) {
        // The response, the flag and the list are updated before the caller's block, which
        // therefore sees a Completed task that dataTasks no longer returns. If the manager is
        // gone, only the list update is skipped.
        task->response_ = operation->response();
        task->completed_ = true;
        if (auto self = weak.lock()) self->finished(task.get());
        if (success) success(task, object);
      },
      [weak, task, failure](const std::shared_ptr<AFHTTPRequestOperation>& operation, const NSError& error) {
        task->response_ = operation->response();
        task->completed_ = true;
        if (auto self = weak.lock()) self->finished(task.get());
        if (failure) failure(task, error);
      });
  return task;
}

void AFHTTPSessionManager::finished(const NSURLSessionDataTask* task) {
  // Locals are destroyed in reverse order, so this must stay declared above the lock. A task that
  // is no longer listed is simply not found, and nothing happens.
  std::shared_ptr<NSURLSessionDataTask> keep;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t.get() == task; });
  if (it != tasks_.end()) {
    keep = *it;
    tasks_.erase(it);
  }
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::GET(const std::string& URLString,
                                                                const nlohmann::json& parameters, SuccessBlock success,
                                                                FailureBlock failure) {
  // Capturing by reference works because run calls the starter before it returns and does not
  // store it.
  return run([&](auto s, auto f) { return client_->GET(URLString, parameters, std::move(s), std::move(f)); },
             std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::POST(const std::string& URLString,
                                                                 const nlohmann::json& parameters,
                                                                 SuccessBlock success, FailureBlock failure) {
  return run([&](auto s, auto f) { return client_->POST(URLString, parameters, std::move(s), std::move(f)); },
             std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::POST(
    const std::string& URLString, const nlohmann::json& parameters,
    const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock, SuccessBlock success,
    FailureBlock failure) {
  return run(
      [&](auto s, auto f) {
        return client_->POST(URLString, parameters, constructingBodyWithBlock, std::move(s), std::move(f));
      },
      std::move(success), std::move(failure));
}

std::vector<std::shared_ptr<NSURLSessionDataTask>> AFHTTPSessionManager::dataTasks() const {
  std::lock_guard lock(mutex_);
  return tasks_;
}

void AFHTTPSessionManager::invalidateSessionCancelingTasks(bool cancelPendingTasks) {
  if (!cancelPendingTasks) return;
  // The loop walks a copy of the list, so the mutex is not held during cancel and finished can
  // erase entries meanwhile. Tasks started after the copy was made are not cancelled.
  for (const auto& task : dataTasks()) task->cancel();
}
